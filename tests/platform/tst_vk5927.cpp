// The common library: revision, carrier attach and release, the interface
// tables behind the carrier record, status texts.
#include "BenchTestSupport.h"
#include "visa.h"
#include "vk5927.h"
#include "vk7248.h"

#include <QtTest>

using namespace benchtest;

namespace {

// Bench for these tests: one VXI carrier in slot 2 with five positions and cards at positions 1,
// 2, 4 and 5, plus a GPIB resource with no carrier fields. Ids and register 252 values may be hex
// strings or plain numbers: 36376 is 0x8E18 and 17474 is 0x4442.
const char *const kBench = R"({
  "resources": [
    {"descriptor": "VXI0::3::INSTR", "slot": 2, "carrierModel": 4862, "positions": 5,
     "cards": [
       {"position": 1},
       {"position": 2, "id": "0x8532", "register252": "0x4142"},
       {"position": 4, "id": 36376, "register252": 17474},
       {"position": 5, "id": "0x9098"}
     ]},
    {"descriptor": "GPIB0::5::INSTR"}
  ]
})";

} // namespace

// Each test starts with the VXI carrier attached through m_instr into m_ctx. cleanup releases
// whatever attachment is left, closes the manager and requires that no bench objects remain open.
class tst_vk5927 : public QObject
{
    Q_OBJECT

    ViSession m_rm = 0;
    // Opened under the board-less name "VXI::3::INSTR", and closed together with m_rm.
    ViSession m_instr = 0;
    // Attachment most tests read from. Tests that release it themselves leave handle null, so
    // cleanup skips a second release.
    vk5927_carrierContext m_ctx{};

    // A fresh context with only the manager session set. Attaching rejects a context whose
    // rmSession is 0.
    vk5927_carrierContext context() const
    {
        vk5927_carrierContext c{};
        c.rmSession = m_rm;
        return c;
    }
    // Takes the register reader from the interface table at indices 1, 1 of the attached record.
    // m_ctx must hold a record, because the handle is dereferenced.
    vk5927_readRegister_t readRegister() const
    {
        auto *record = static_cast<const vk5927_carrierRecord *>(m_ctx.handle);
        const vk5927_interfaceTable *t = record->lookup(m_ctx.handle, 1, 1);
        return t ? t->readRegister : nullptr;
    }

private slots:
    void init()
    {
        QVERIFY(useBench(kBench));
        QCOMPARE(viOpenDefaultRM(&m_rm), VI_SUCCESS);
        QCOMPARE(viOpen(m_rm, "VXI::3::INSTR", 0, 0, &m_instr), VI_SUCCESS);
        m_ctx = context();
        QCOMPARE(vk5927_attachCarrier(m_instr, &m_ctx), VI_SUCCESS);
        QVERIFY(m_ctx.handle != nullptr);
    }
    void cleanup()
    {
        if (m_ctx.handle)
            QCOMPARE(vk5927_releaseCarrier(&m_ctx), VI_SUCCESS);
        viClose(m_rm);
        QCOMPARE(bench().openObjects(), size_t(0));
    }

    void revision()
    {
        ViChar rev[VK5927_REVISION_BUFLEN];
        // Filling with 'x' first proves that the query writes a terminating NUL inside the buffer,
        // rather than relying on a zeroed array.
        memset(rev, 'x', sizeof rev);
        QCOMPARE(vk5927_revisionQuery(rev), VI_SUCCESS);
        QVERIFY(memchr(rev, 0, sizeof rev) != nullptr);
        QVERIFY(QByteArray(rev).contains('.'));
        QCOMPARE(vk5927_revisionQuery(nullptr), VK5927_ERROR_NULL_POINTER);
    }

    void informationBlock()
    {
        auto *record = static_cast<const vk5927_carrierRecord *>(m_ctx.handle);
        const vk5927_carrierInfo *info = record->info;
        // Card ids per position: the listed card at position 1 with no id reads 0x7070, the empty
        // position 3 reads 0, and the others come from kBench.
        QCOMPARE(info->positionCount, ViUInt32(5));
        QCOMPARE(info->carrierModel, ViUInt16(4862));
        QCOMPARE(QVector<ViUInt16>(info->cardId, info->cardId + 5),
                 QVector<ViUInt16>({0x7070, 0x8532, 0, 0x8E18, 0x9098}));
        // The same bytes at the offsets the panel reads them from.
        const auto *raw = reinterpret_cast<const unsigned char *>(info);
        // The position count must sit at byte 256 of the info block. Card ids are 16-bit values
        // from byte 262, so position 2 is at 264. The lookup pointer sits at byte 64 of the
        // record. Reordering the structs breaks these reads.
        ViUInt32 count;
        memcpy(&count, raw + 256, 4);
        QCOMPARE(count, ViUInt32(5));
        ViUInt16 id2;
        memcpy(&id2, raw + 262 + 2, 2);
        QCOMPARE(id2, ViUInt16(0x8532));
        const vk5927_interfaceLookup_t *lookupAt64 =
            reinterpret_cast<const vk5927_interfaceLookup_t *>(
                static_cast<const char *>(m_ctx.handle) + 64);
        QVERIFY(*lookupAt64 == record->lookup);
    }

    void interfaceTables()
    {
        auto *record = static_cast<const vk5927_carrierRecord *>(m_ctx.handle);
        // Index pairs (0,1) and (1,1) give tables. A first index of 2 or -1, a second index of 2,
        // or a pointer that is not a record all give null.
        QVERIFY(record->lookup(m_ctx.handle, 0, 1) != nullptr);
        const vk5927_interfaceTable *t1 = record->lookup(m_ctx.handle, 1, 1);
        QVERIFY(t1 && t1->readRegister);
        QCOMPARE(record->lookup(m_ctx.handle, 2, 1), nullptr);
        QCOMPARE(record->lookup(m_ctx.handle, -1, 1), nullptr);
        QCOMPARE(record->lookup(m_ctx.handle, 1, 2), nullptr);
        int stranger = 0;
        QCOMPARE(record->lookup(&stranger, 1, 1), nullptr);
    }

    void registers_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("value");
        QTest::newRow("8532 model letters") << 2 << 252 << int(VI_SUCCESS) << 0x4142;
        QTest::newRow("register in decimal") << 4 << 252 << int(VI_SUCCESS) << 0x4442;
        // Position 1 lists no register 252, so it reads 0. Offset 0 reads the card id, 0x9098 at
        // position 5.
        QTest::newRow("no letters given") << 1 << 252 << int(VI_SUCCESS) << 0;
        QTest::newRow("identifier register") << 5 << 0 << int(VI_SUCCESS) << 0x9098;
        QTest::newRow("empty position") << 3 << 252 << int(VK5927_ERROR_EMPTY_POSITION) << 0;
        // Positions run 1 to positionCount (5). Offsets must be even and between 0 and 255, so
        // 251, 256 and -2 all fail.
        QTest::newRow("position 0") << 0 << 252 << int(VK5927_ERROR_INVALID_POSITION) << 0;
        QTest::newRow("position 6") << 6 << 252 << int(VK5927_ERROR_INVALID_POSITION) << 0;
        QTest::newRow("odd offset") << 2 << 251 << int(VK5927_ERROR_INVALID_REGISTER) << 0;
        QTest::newRow("offset past the card")
            << 2 << 256 << int(VK5927_ERROR_INVALID_REGISTER) << 0;
        QTest::newRow("negative offset") << 2 << -2 << int(VK5927_ERROR_INVALID_REGISTER) << 0;
    }
    void registers()
    {
        QFETCH(int, position);
        QFETCH(int, offset);
        QFETCH(int, status);
        QFETCH(int, value);
        ViUInt16 v = 0;
        QCOMPARE(int(readRegister()(m_ctx.handle, ViInt16(position), ViInt16(offset), &v)), status);
        if (status == VI_SUCCESS)
            QCOMPARE(int(v), value);
        // Runs for every row with a valid position and offset, so only the null output pointer is
        // at fault.
        QCOMPARE(readRegister()(m_ctx.handle, 2, 252, nullptr), VK5927_ERROR_NULL_POINTER);
    }

    void attachFailures()
    {
        vk5927_carrierContext c = context();
        c.handle = &c; // whatever was there is cleared on failure
        QCOMPARE(vk5927_attachCarrier(0, &c), VI_ERROR_INV_OBJECT);
        QCOMPARE(c.handle, nullptr);
        QCOMPARE(vk5927_attachCarrier(m_instr, nullptr), VK5927_ERROR_NULL_POINTER);
        // A zero rmSession makes the context invalid even with a good instrument session.
        c.rmSession = 0;
        QCOMPARE(vk5927_attachCarrier(m_instr, &c), VK5927_ERROR_INVALID_CONTEXT);
        c = context();
        ViSession gpib = 0;
        QCOMPARE(viOpen(m_rm, "GPIB0::5::INSTR", 0, 0, &gpib), VI_SUCCESS);
        // The GPIB resource opens but has no carrier data, so it is not a carrier. The manager
        // session is not an instrument at all.
        QCOMPARE(vk5927_attachCarrier(gpib, &c), VK5927_ERROR_NOT_A_CARRIER);
        QCOMPARE(vk5927_attachCarrier(m_rm, &c), VI_ERROR_INV_OBJECT);

        // An injected failure: the carrier does not answer, twice.
        bench().failCall("vk5927_attachCarrier", VK5927_ERROR_ATTACH_FAILED, 2, "VXI0::3::INSTR");
        // Count 2 fires exactly twice, and the third attach succeeds. It must be released here
        // because cleanup releases only m_ctx.
        QCOMPARE(vk5927_attachCarrier(m_instr, &c), VK5927_ERROR_ATTACH_FAILED);
        QCOMPARE(vk5927_attachCarrier(m_instr, &c), VK5927_ERROR_ATTACH_FAILED);
        QCOMPARE(c.handle, nullptr);
        QCOMPARE(vk5927_attachCarrier(m_instr, &c), VI_SUCCESS);
        QCOMPARE(vk5927_releaseCarrier(&c), VI_SUCCESS);
    }

    void releaseFailures()
    {
        // The reader and a copy of the context are taken before release, so the stale handle can
        // be tried afterwards.
        vk5927_readRegister_t read = readRegister();
        vk5927_carrierContext copy = m_ctx;
        QCOMPARE(vk5927_releaseCarrier(&m_ctx), VI_SUCCESS);
        QCOMPARE(m_ctx.handle, nullptr);
        // A released handle is detected both through a copy and through the nulled original.
        QCOMPARE(vk5927_releaseCarrier(&copy), VK5927_ERROR_INVALID_HANDLE);
        QCOMPARE(vk5927_releaseCarrier(&m_ctx), VK5927_ERROR_INVALID_HANDLE);
        QCOMPARE(vk5927_releaseCarrier(nullptr), VK5927_ERROR_NULL_POINTER);
        // A released handle reads nothing.
        ViUInt16 v = 0;
        QCOMPARE(read(copy.handle, 2, 252, &v), VK5927_ERROR_INVALID_HANDLE);
    }

    // An attached carrier stays readable until released, even if the
    // instrument session closes or the bench is replaced.
    void attachmentOutlivesItsSession()
    {
        // The reader is taken before the session closes and loadBuiltIn replaces the bench. Reads
        // still return kBench's values, 0x4142 and 0x7070, so the attachment does not depend on
        // the live session or bench.
        vk5927_readRegister_t read = readRegister();
        QCOMPARE(viClose(m_instr), VI_SUCCESS);
        bench().loadBuiltIn();
        ViUInt16 v = 0;
        QCOMPARE(read(m_ctx.handle, 2, 252, &v), VI_SUCCESS);
        QCOMPARE(v, ViUInt16(0x4142));
        QCOMPARE(static_cast<const vk5927_carrierRecord *>(m_ctx.handle)->info->cardId[0],
                 ViUInt16(0x7070));
    }

    void attachThroughDriverSession()
    {
        ViSession vi = 0;
        // A vk7248 driver session on the carrier attaches just like a plain instrument session.
        QCOMPARE(vk7248_init("VXI0::3::INSTR", 1, 1, 1, &vi), VI_SUCCESS);
        vk5927_carrierContext c = context();
        QCOMPARE(vk5927_attachCarrier(vi, &c), VI_SUCCESS);
        QCOMPARE(static_cast<const vk5927_carrierRecord *>(c.handle)->info->positionCount,
                 ViUInt32(5));
        QCOMPARE(vk5927_releaseCarrier(&c), VI_SUCCESS);
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
    }

    void registerFault()
    {
        // With no count the fault fires once, so the second read succeeds.
        bench().failCall("vk5927_readRegister", VI_ERROR_IO);
        ViUInt16 v = 0;
        QCOMPARE(readRegister()(m_ctx.handle, 2, 252, &v), VI_ERROR_IO);
        QCOMPARE(readRegister()(m_ctx.handle, 2, 252, &v), VI_SUCCESS);
    }

    // A fault that names a resource fires on the calls through that
    // carrier's attachment, under any of its names, and on no other.
    void faultsNamingTheCarrier_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("fires");
        // Two calls times three resources gives six rows. The lowercase, board-less name must hit
        // the same carrier, and the GPIB resource must not.
        for (const char *call : {"vk5927_readRegister", "vk5927_releaseCarrier"}) {
            QTest::addRow("%s, this carrier", call) << call << "VXI0::3::INSTR" << true;
            QTest::addRow("%s, this carrier by another name", call)
                << call << "vxi::3::instr" << true;
            QTest::addRow("%s, another resource", call) << call << "GPIB0::5::INSTR" << false;
        }
    }
    void faultsNamingTheCarrier()
    {
        QFETCH(QString, call);
        QFETCH(QString, resource);
        QFETCH(bool, fires);
        QVERIFY(bench().failCall(call.toStdString(), VI_ERROR_IO, 1, resource.toStdString()));
        const ViStatus expected = fires ? VI_ERROR_IO : VI_SUCCESS;
        if (call == "vk5927_readRegister") {
            ViUInt16 v = 0;
            // A fired fault leaves v at 0. Otherwise the read returns 0x4142, the value offset 252
            // gives at position 2.
            QCOMPARE(readRegister()(m_ctx.handle, 2, VK5927_CARD_ID_REGISTER, &v), expected);
            QCOMPARE(v, ViUInt16(fires ? 0 : 0x4142));
        } else {
            QCOMPARE(vk5927_releaseCarrier(&m_ctx), expected);
            // A failed release keeps the attachment, for cleanup to release.
            QCOMPARE(m_ctx.handle == nullptr, !fires);
        }
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        QTest::newRow("VISA") << int(VI_ERROR_RSRC_NFOUND) << "not present";
        QTest::newRow("common library") << int(VK5927_ERROR_NOT_A_CARRIER) << "carrier";
        QTest::newRow("card driver") << int(vk7248_ERROR_CARD_IN_USE) << "already open";
        QTest::newRow("warning") << int(vk7248_WARN_NSUP_ID_QUERY) << "not supported";
        // Unknown codes print as eight hex digits plus the signed decimal value: 12345 becomes
        // 0x00003039 (12345), and 0xBFFC0A00 read as an int is -1074001408.
        QTest::newRow("unknown error")
            << int(0xBFFC0A00) << "Unknown status 0xBFFC0A00 (-1074001408)";
        QTest::newRow("unknown warning") << 12345 << "Unknown status 0x00003039 (12345)";
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, contains);
        ViChar text[VK5927_STATUS_BUFLEN] = {};
        // The text must contain the row's fragment, whether the code comes from VISA, this library
        // or the card driver. A null buffer is refused for every row.
        QCOMPARE(vk5927_statusText(status, text), VI_SUCCESS);
        QVERIFY2(QString(text).contains(contains), text);
        QCOMPARE(vk5927_statusText(status, nullptr), VK5927_ERROR_NULL_POINTER);
    }

    void everyOwnStatusIsKnown()
    {
        // Assumes the library's own errors form one contiguous range from NOT_A_CARRIER up to
        // NULL_POINTER. A code added outside that range goes unchecked.
        for (ViStatus s = VK5927_ERROR_NOT_A_CARRIER; s <= VK5927_ERROR_NULL_POINTER; ++s) {
            ViChar text[VK5927_STATUS_BUFLEN] = {};
            QCOMPARE(vk5927_statusText(s, text), VI_SUCCESS);
            QVERIFY2(!QString(text).contains("Unknown"), text);
        }
    }
};

QTEST_GUILESS_MAIN(tst_vk5927)
#include "tst_vk5927.moc"
