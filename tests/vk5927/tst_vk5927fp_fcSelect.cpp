/*
 * Tests the function-card selection dialog and the connection flow it runs. Cases either fill its
 * tree by hand through Tree, or let findFC search a simulated instrument bench described in JSON
 * through benchtest. The tree is then compared as text via treeDump. connectFC runs a chain of
 * modal boxes: the how-to-connect question, the address dialog, warnings, "unavailable" and "not
 * found" messages, and the selection dialog. A ModalAnswerer answers those boxes in queued order
 * and records each one's title, text and buttons. FakeCard records every descriptor and FC number
 * it is asked to open, and cleanup checks that no bench session stays open.
 */
#include "BenchTestSupport.h"
#include "FakeCard.h"
#include "ModalAnswerer.h"
#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_fcSelect.h"
#include "vk5927fp_genFC.h"
#include "vk7248.h"

#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <future>

namespace {
// Stores the FC number in role 4 of column 0 and the descriptor in role 4 of column 1, the same
// places treeDump reads from the dialog's own rows. An FC of 0 marks a card of another model,
// which gets no flags at all.
QTreeWidgetItem *cardRow(QTreeWidgetItem *parent, const QString &label, int fc,
                         const QString &descriptor)
{
    auto *row = new QTreeWidgetItem(parent, QStringList{label, "7248"});
    row->setData(0, 4, fc);
    row->setData(1, 4, descriptor);
    row->setFlags(fc ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    return row;
}

// An interface row, a system row, and three cards: FC 1 and FC 3 selectable,
// FC 2 of another model.
struct Tree {
    QTreeWidgetItem *interfaceRow, *systemRow, *fc1, *fc2, *fc3;
    explicit Tree(QTreeWidget *tree)
    {
        interfaceRow = new QTreeWidgetItem(tree, QStringList{"VXI0"});
        interfaceRow->setFlags(Qt::ItemIsEnabled);
        systemRow = new QTreeWidgetItem(interfaceRow, QStringList{"Slot 4 - 4871 MB"});
        systemRow->setFlags(Qt::ItemIsEnabled);
        fc1 = cardRow(systemRow, "FC 1", 1, "VXI0::4::INSTR");
        fc2 = cardRow(systemRow, "FC 2", 0, "VXI0::4::INSTR");
        fc3 = cardRow(systemRow, "FC 3", 3, "VXI0::4::INSTR");
        tree->expandAll();
    }
};

// Fills the address dialog's first row and accepts it. A failed QVERIFY returns only from this
// helper: the failure is recorded, but the calling case goes on.
void typeAddress(QDialog *dialog, const QString &descriptor, int fc)
{
    auto *address = qobject_cast<vk5927fp_fcEnterAddress *>(dialog);
    QVERIFY(address);
    address->rows[0]->descriptorBox->setEditText(descriptor);
    address->rows[0]->fcNumberBox->setCurrentIndex(fc);
    address->accept();
}
// The tree as lines: two blanks per level, the columns, the flags (E enabled,
// S selectable, + expanded) and, for card rows, the FC number and descriptor.
QStringList treeDump(QTreeWidget *tree)
{
    QStringList lines;
    // A std::function lets the lambda call itself. Depth 2 is the card level, below the interface
    // and system rows.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        QString line = QString(depth * 2, ' ') + item->text(0);
        if (!item->text(1).isEmpty())
            line += " | " + item->text(1);
        QString flags;
        if (item->flags() & Qt::ItemIsEnabled)
            flags += 'E';
        if (item->flags() & Qt::ItemIsSelectable)
            flags += 'S';
        if (item->isExpanded())
            flags += '+';
        line += " [" + flags + "]";
        if (depth == 2)
            line +=
                QString(" %1 %2").arg(item->data(0, 4).toInt()).arg(item->data(1, 4).toString());
        lines << line;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// QString::arg fills the lowest marker first. The slot therefore replaces both %1, the cards go to
// %2 and the position count to %3, so the descriptor and the slot always agree.
QString vxiCarrier(int slot, const QString &cards, int positions = 8)
{
    return QString(R"({"descriptor": "VXI0::%1::INSTR", "slot": %1, "carrierModel": 4862,
                       "positions": %3, "cards": [%2]})")
        .arg(slot)
        .arg(cards)
        .arg(positions);
}

// Cards given only a position show up in the dumps as selectable 7248 cards.
QString manyCards(int count)
{
    QStringList cards;
    for (int p = 1; p <= count; ++p)
        cards << QString(R"({"position": %1})").arg(p);
    return cards.join(',');
}
} // namespace

class tst_vk5927fp_fcSelect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void okWithNothingSelectedStaysOpen();
    void okTakesSelection_data();
    void okTakesSelection();
    void doubleClickRules_data();
    void doubleClickRules();
    void demoFromQuestion();
    void cancelGivesUp_data();
    void cancelGivesUp();
    void addressOpensCard();
    void addressWarningsThenRetry_data();
    void addressWarningsThenRetry();
    void addressRejectedReturnsToQuestion();
    void unavailableCard_data();
    void unavailableCard();
    void findOnDefaultBench();
    void findFC_data();
    void findFC();
    void exactly256Cards_data();
    void exactly256Cards();
    void noCardFound_data();
    void noCardFound();
    void oneCardOpensWithoutChoosing();
    void severalCardsAreChosen();
    void awkwardTypedDescriptors_data();
    void awkwardTypedDescriptors();
    void escapeEndsTheFlow_data();
    void escapeEndsTheFlow();
    void searchProgressOnlyEndsWithTheSearch_data();
    void searchProgressOnlyEndsWithTheSearch();
    void cleanup();

private:
    // One directory for all cases. init deletes the INI file so that no stored history reaches the
    // address dialog.
    QTemporaryDir settingsDir;
};

void tst_vk5927fp_fcSelect::init()
{
    qputenv("ALLUSERSPROFILE", settingsDir.path().toLocal8Bit());
    QFile::remove(settingsDir.path() + "/Quorvel/DefaultInstrDescr.ini");
}

void tst_vk5927fp_fcSelect::construction()
{
    FakeCard card;
    // The second argument selects single (0) or extended (1) selection in the tree.
    vk5927fp_fcSelect single(&card, 0);
    QCOMPARE(single.windowTitle(), QString("Kestrion 7248 SFP: Select Function Card"));
    QCOMPARE(single.tree->columnCount(), 2);
    QCOMPARE(single.tree->headerItem()->text(0), QString("System"));
    QCOMPARE(single.tree->headerItem()->text(1), QString("FC Model"));
    QCOMPARE(single.tree->selectionMode(), QAbstractItemView::SingleSelection);
    // The minimum tree size follows the font: 24 text lines each way.
    const int h = single.fontMetrics().height();
    QCOMPARE(single.tree->minimumWidth(), 24 * h);
    QCOMPARE(single.tree->minimumHeight(), 24 * h);
    QCOMPARE(single.demoMode, 0);
    // No session exists until a card is connected, and demo mode is off.
    QCOMPARE(single.vi, 0u);
    vk5927fp_fcSelect multi(&card, 1);
    QCOMPARE(multi.tree->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void tst_vk5927fp_fcSelect::okWithNothingSelectedStaysOpen()
{
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    Tree tree(dialog.tree);
    dialog.show();
    // OK with nothing selected must neither close the dialog nor leave any result behind.
    dialog.okButton->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.fcCount, 0);
    QVERIFY(dialog.descriptor.isEmpty());
}

void tst_vk5927fp_fcSelect::okTakesSelection_data()
{
    QTest::addColumn<QList<int>>("select"); // 1, 3 card rows; 2 the other model
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("one card") << QList<int>{3} << true << "VXI0::4::INSTR" << QList<int>{3};
    // Two cards on one carrier give the descriptor twice, joined by a comma, with the FC numbers
    // in the same order.
    QTest::newRow("two cards of one carrier")
        << QList<int>{1, 3} << true << "VXI0::4::INSTR,VXI0::4::INSTR" << QList<int>{1, 3};
}

void tst_vk5927fp_fcSelect::okTakesSelection()
{
    QFETCH(QList<int>, select);
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 1);
    Tree tree(dialog.tree);
    dialog.show();
    // fc1 and fc3 are selectable; fc2 is never selected, since its row has no flags.
    for (int fc : select)
        (fc == 1 ? tree.fc1 : tree.fc3)->setSelected(true);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.okButton->click();
    QCOMPARE(accepted.count(), 1);
    QTEST(dialog.descriptor, "descriptor");
    QFETCH(QList<int>, numbers);
    QCOMPARE(dialog.fcCount, numbers.size());
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(int(dialog.fcNumbers[i]), numbers[i]);
}

void tst_vk5927fp_fcSelect::doubleClickRules_data()
{
    QTest::addColumn<int>("clicked"); // 0 interface, 1 system, 2 other model, 3 FC 3
    QTest::addColumn<bool>("accepted");
    QTest::newRow("interface row") << 0 << false;
    QTest::newRow("system row") << 1 << false;
    QTest::newRow("other model") << 2 << false;
    QTest::newRow("selectable card") << 3 << true;
}

void tst_vk5927fp_fcSelect::doubleClickRules()
{
    QFETCH(int, clicked);
    QFETCH(bool, accepted);
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 1);
    Tree tree(dialog.tree);
    dialog.show();
    tree.fc1->setSelected(true); // several selected: a double-click still takes one
    QTreeWidgetItem *rows[] = {tree.interfaceRow, tree.systemRow, tree.fc2, tree.fc3};
    // Makes the row current without touching the selection, so fc1 stays selected. An accept must
    // then come from the double-clicked row alone.
    dialog.tree->setCurrentItem(rows[clicked], 0, QItemSelectionModel::NoUpdate);
    QSignalSpy spy(&dialog, &QDialog::accepted);
    // Emits the tree's signal directly, as a double-click would, without needing the row's place
    // on screen.
    emit dialog.tree->itemDoubleClicked(rows[clicked], 0);
    // Only a selectable card row accepts. Interface, system and other-model rows leave fcCount at
    // 0.
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(dialog.fcCount, 1);
        QCOMPARE(int(dialog.fcNumbers[0]), 3);
        QCOMPARE(dialog.descriptor, QString("VXI0::4::INSTR"));
    } else {
        QCOMPARE(dialog.fcCount, 0);
    }
}

void tst_vk5927fp_fcSelect::demoFromQuestion()
{
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    // Queued answers are given to the modal boxes in the order those boxes appear, and every box
    // is recorded in seen.
    ModalAnswerer answerer;
    answerer.answer("Run In Demo Mode");
    QCOMPARE(dialog.connectFC(), 1);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QString("Kestrion 7248 SFP: Select Function Card"));
    QCOMPARE(answerer.seen[0].text, QString("How to connect to 7248 Function Card?"));
    QStringList buttons = answerer.seen[0].buttons;
    // Sorted, so the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Auto Find", "Cancel", "Enter Address", "Run In Demo Mode"}));
    QCOMPARE(dialog.demoMode, 1);
    // Demo mode sets a fixed outcome, VXI0::1::INSTR with FC 1 as one card, without opening
    // anything.
    QCOMPARE(dialog.descriptor, QString("VXI0::1::INSTR"));
    QCOMPARE(int(dialog.fcNumbers[0]), 1);
    QCOMPARE(dialog.fcCount, 1);
    QCOMPARE(dialog.vi, 0u);
    QVERIFY(card.opened.isEmpty());
}

void tst_vk5927fp_fcSelect::cancelGivesUp_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("cancel button") << false;
    QTest::newRow("closing the box") << true;
}

void tst_vk5927fp_fcSelect::cancelGivesUp()
{
    QFETCH(bool, byClosing);
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    if (byClosing)
        answerer.act([](QDialog *box) { box->close(); });
    else
        answerer.answer("Cancel");
    QCOMPARE(dialog.connectFC(), 0);
    QVERIFY(card.opened.isEmpty());
}

void tst_vk5927fp_fcSelect::addressOpensCard()
{
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Enter Address");
    // act runs code on the next modal box instead of pressing a named button.
    answerer.act([](QDialog *d) { typeAddress(d, "VXI0::4::INSTR", 2); });
    QCOMPARE(dialog.connectFC(), 1);
    QCOMPARE(card.opened, QStringList{"VXI0::4::INSTR"});
    QCOMPARE(card.openedFc, QList<int>{2});
    QCOMPARE(card.flags, QList<bool>{true});
    QCOMPARE(dialog.vi, 42u);
    QCOMPARE(dialog.demoMode, 0);
    QCOMPARE(dialog.fcCount, 1);
    QCOMPARE(dialog.descriptor, QString("VXI0::4::INSTR"));
    // Two boxes appear: the question, then the address dialog.
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[1].title, QString("Kestrion 7248 SFP: Enter Function Card Address"));
}

void tst_vk5927fp_fcSelect::addressWarningsThenRetry_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<int>("fc");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("shown");
    // FC index 0 is "Select". It is refused with the warning even though a descriptor is given.
    QTest::newRow("no FC number") << "VXI0::4::INSTR" << 0
                                  << "Please enter the resource descriptor and select the "
                                     "Function Card number."
                                  << "VXI0::4::INSTR";
    // An empty first place reads back as the default descriptor.
    QTest::newRow("empty descriptor") << "" << 3
                                      << "Please enter the resource descriptor and select the "
                                         "Function Card number."
                                      << "TCPIP::192.168.2.100::INSTR";
}

void tst_vk5927fp_fcSelect::addressWarningsThenRetry()
{
    QFETCH(QString, descriptor);
    QFETCH(int, fc);
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Enter Address");
    answerer.act([=](QDialog *d) { typeAddress(d, descriptor, fc); });
    answerer.answer("OK"); // the warning
    QString shownAgain;
    answerer.act([&](QDialog *d) {
        // The address dialog again, its history already holding what was typed.
        auto *address = qobject_cast<vk5927fp_fcEnterAddress *>(d);
        shownAgain = address->rows[0]->descriptorBox->currentText();
        typeAddress(d, "VXI0::4::INSTR", 1);
    });
    // Four boxes appear: the question, the address dialog, the warning and the address dialog
    // again. Only the retry opens the card.
    QCOMPARE(dialog.connectFC(), 1);
    QCOMPARE(answerer.seen.size(), 4);
    QCOMPARE(answerer.seen[2].title, QString("Kestrion  SFP Warning message"));
    QTEST(answerer.seen[2].text, "warning");
    QTEST(shownAgain, "shown");
    QCOMPARE(card.opened, QStringList{"VXI0::4::INSTR"});
    QCOMPARE(card.openedFc, QList<int>{1});
}

void tst_vk5927fp_fcSelect::addressRejectedReturnsToQuestion()
{
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Enter Address");
    answerer.answer("Cancel");
    answerer.answer("Run In Demo Mode");
    QCOMPARE(dialog.connectFC(), 1);
    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(answerer.seen[2].text, QString("How to connect to 7248 Function Card?"));
    QCOMPARE(dialog.demoMode, 1);
}

void tst_vk5927fp_fcSelect::unavailableCard_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("commonText");
    QTest::newRow("error") << -1073807343 << "card says no" << false;
    QTest::newRow("warning counts as unavailable") << 1073676421 << "card says no" << false;
    QTest::newRow("driver has no text") << -1073807343 << "" << true;
}

void tst_vk5927fp_fcSelect::unavailableCard()
{
    QFETCH(int, status);
    QFETCH(QString, errorText);
    QFETCH(bool, commonText);
    FakeCard card;
    // The first open returns this status. The second open, of VXI0::4::INSTR, succeeds, as the
    // result 1 shows.
    card.statuses = {status};
    card.errorText = errorText;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Enter Address");
    answerer.act([](QDialog *d) { typeAddress(d, "VXI0::9::INSTR", 1); });
    answerer.answer("Try Again");
    answerer.answer("Enter Address"); // back at the question, not the address dialog
    answerer.act([](QDialog *d) { typeAddress(d, "VXI0::4::INSTR", 1); });
    QCOMPARE(dialog.connectFC(), 1);

    // Five boxes appear: the question, the address dialog, "unavailable", the question again and
    // the address dialog again.
    QCOMPARE(answerer.seen.size(), 5);
    const auto &unavailable = answerer.seen[2];
    QCOMPARE(unavailable.title, QString("Kestrion 7248 SFP: Select Function Card"));
    QCOMPARE(unavailable.buttons, (QStringList{"Try Again", "Cancel"}));
    QVERIFY(unavailable.text.startsWith("Selected 7248 Function Card is unavailable.\nError: "));
    // section gives everything after the first "\nError: ", which is the driver's text.
    const QString error = unavailable.text.section("\nError: ", 1);
    // When the driver gives no text, a general message still fills the place after "Error: ".
    if (commonText)
        QVERIFY(!error.isEmpty());
    else
        QCOMPARE(error, errorText);
    QCOMPARE(answerer.seen[3].text, QString("How to connect to 7248 Function Card?"));
    QCOMPARE(card.opened, (QStringList{"VXI0::9::INSTR", "VXI0::4::INSTR"}));
}

void tst_vk5927fp_fcSelect::cleanup()
{
    // Faults set for one case must not reach the next, and every session that findFC or connectFC
    // opened must be closed.
    benchtest::bench().clearFaults();
    QCOMPARE(benchtest::bench().openObjects(), size_t(0)); // every session closed
}

void tst_vk5927fp_fcSelect::findOnDefaultBench()
{
    // Returns false if the built-in bench cannot be set, which stops the case.
    QVERIFY(benchtest::useBuiltInBench());
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    // There are three selectable cards, two on the LXI carrier and one on VXI. The 6172 card is
    // listed, but with FC 0 and no flags. ASRL1 has no carrier and gets only an interface row.
    QCOMPARE(dialog.findFC(), 3);
    QCOMPARE(treeDump(dialog.tree),
             (QStringList{"ASRL1 [E+]", "TCPIP0 [E+]", "  192.168.2.100 - 4871 LXI [E+]",
                          "    FC 1 | 7248 [ES] 1 TCPIP0::192.168.2.100::INSTR",
                          "    FC 2 | 7248 [ES] 2 TCPIP0::192.168.2.100::INSTR", "VXI0 [E+]",
                          "  Slot 4 - 4871 MB [E+]", "    FC 1 | 7248 [ES] 1 VXI0::1::INSTR",
                          "    FC 3 | 6172 [] 0 VXI0::1::INSTR"}));
    // The last selectable card found is already the outcome.
    QCOMPARE(dialog.descriptor, QString("VXI0::1::INSTR"));
    QCOMPARE(int(dialog.fcNumbers[0]), 1);
}

void tst_vk5927fp_fcSelect::findFC_data()
{
    QTest::addColumn<QString>("resources");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("found");
    QTest::addColumn<QStringList>("tree");

    // Cards keep their positions as FC numbers, gaps included. The card with another id gets FC 0
    // and no flags.
    QTest::newRow("positions keep their numbers")
        << vxiCarrier(7, R"({"position": 3}, {"position": 5, "id": "0xA258"})") << "" << 1
        << QStringList{"VXI0 [E+]", "  Slot 7 - 4871 MB [E+]",
                       "    FC 3 | 7248 [ES] 3 VXI0::7::INSTR",
                       "    FC 5 | 6265 [] 0 VXI0::7::INSTR"};
    // No card is a 7248, so nothing is found, and the system row is enabled but not expanded.
    QTest::newRow("model suffix from register 252")
        << vxiCarrier(2, R"({"position": 1, "id": "0x8532", "register252": "0x4142"},
                            {"position": 2, "id": 36376, "register252": 17474},
                            {"position": 4, "id": "0x9098"}, {"position": 6, "id": "0x9398"})")
        << "" << 0
        << QStringList{"VXI0 [E+]",
                       "  Slot 2 - 4871 MB [E]",
                       "    FC 1 | 8532-AB [] 0 VXI0::2::INSTR",
                       "    FC 2 | 8e18 [] 0 VXI0::2::INSTR",
                       "    FC 4 | 6395 [] 0 VXI0::2::INSTR",
                       "    FC 6 | 6395 [] 0 VXI0::2::INSTR"};
    QTest::newRow("other carrier model as reported")
        << R"({"descriptor": "VXI1::9::INSTR", "slot": 9, "carrierModel": 4800, "positions": 1,
              "cards": [{"position": 1}]})"
        << "" << 1
        << QStringList{"VXI1 [E+]", "  Slot 9 - 4800 MB [E+]",
                       "    FC 1 | 7248 [ES] 1 VXI1::9::INSTR"};
    // Two resources at the same address merge into one system row. Only the first resource's card
    // is listed, so one card is found.
    QTest::newRow("same address twice gives one system row")
        << R"({"descriptor": "TCPIP0::10.0.0.7::INSTR", "interface": "TCPIP", "address": "10.0.0.7",
              "carrierModel": 4862, "positions": 1, "cards": [{"position": 1}]},
             {"descriptor": "TCPIP0::10.0.0.8::INSTR", "interface": "TCPIP", "address": "10.0.0.7",
              "carrierModel": 4862, "positions": 2, "cards": [{"position": 2}]})"
        << "" << 1
        << QStringList{"TCPIP0 [E+]", "  10.0.0.7 - 4871 LXI [E+]",
                       "    FC 1 | 7248 [ES] 1 TCPIP0::10.0.0.7::INSTR"};
    // Given in reverse order, the carriers come out ordered by address.
    QTest::newRow("sorted by address, not text")
        << R"({"descriptor": "TCPIP0::192.168.2.100::INSTR", "interface": "TCPIP",
              "address": "192.168.2.100", "carrierModel": 4862, "positions": 1,
              "cards": [{"position": 1}]},
             {"descriptor": "TCPIP0::10.0.0.5::INSTR", "interface": "TCPIP", "address": "10.0.0.5",
              "carrierModel": 4862, "positions": 1, "cards": [{"position": 1}]})"
        << "" << 2
        << QStringList{"TCPIP0 [E+]", "  10.0.0.5 - 4871 LXI [E+]",
                       "    FC 1 | 7248 [ES] 1 TCPIP0::10.0.0.5::INSTR",
                       "  192.168.2.100 - 4871 LXI [E+]",
                       "    FC 1 | 7248 [ES] 1 TCPIP0::192.168.2.100::INSTR"};
    // A resource whose open always fails is left out, and no box appears. The carrier in slot 5 is
    // still listed.
    QTest::newRow("resource that cannot be opened")
        << vxiCarrier(3, R"({"position": 1})") + "," + vxiCarrier(5, R"({"position": 1})")
        << R"({"call": "viOpen", "resource": "VXI0::3::INSTR", "status": -1073807343, "times": "always"})"
        << 1
        << QStringList{"VXI0 [E+]", "  Slot 5 - 4871 MB [E+]",
                       "    FC 1 | 7248 [ES] 1 VXI0::5::INSTR"};
    // When the carrier cannot be attached, the interface row stays but no system row is made, and
    // nothing is found.
    QTest::newRow("carrier that cannot be attached")
        << vxiCarrier(3, R"({"position": 1})")
        << R"({"call": "vk5927_attachCarrier", "status": -1073807342, "times": "always"})" << 0
        << QStringList{"VXI0 [E+]"};
    // A carrier that is slow to open is still waited for and listed.
    QTest::newRow("slow network carrier")
        << R"({"descriptor": "TCPIP0::10.9.9.9::INSTR", "interface": "TCPIP", "address": "10.9.9.9",
              "carrierModel": 4862, "positions": 1, "cards": [{"position": 1}],
              "openLatencyMs": 1500})"
        << "" << 1
        << QStringList{"TCPIP0 [E+]", "  10.9.9.9 - 4871 LXI [E+]",
                       "    FC 1 | 7248 [ES] 1 TCPIP0::10.9.9.9::INSTR"};
    // A warning is no failure: the address read is used like any other.
    QTest::newRow("attributes read with a warning")
        << R"({"descriptor": "TCPIP0::10.0.0.7::INSTR", "interface": "TCPIP", "address": "10.0.0.7",
              "carrierModel": 4862, "positions": 1, "cards": [{"position": 1}]})"
        << R"({"call": "viGetAttribute", "status": 1073676421, "times": "always"})" << 1
        << QStringList{"TCPIP0 [E+]", "  10.0.0.7 - 4871 LXI [E+]",
                       "    FC 1 | 7248 [ES] 1 TCPIP0::10.0.0.7::INSTR"};
    // Resources without a carrier still get an interface row each, in text order, and nothing is
    // found.
    QTest::newRow("no carrier: interface row only")
        << R"({"descriptor": "GPIB0::5::INSTR"}, {"descriptor": "ASRL3::INSTR"})"
        << "" << 0 << QStringList{"ASRL3 [E+]", "GPIB0 [E+]"};
    // Neither the interface type nor the slot can be read: the descriptor
    // tells the interface, and the slot is shown as unknown.
    QTest::newRow("attributes unreadable")
        << vxiCarrier(6, R"({"position": 2})")
        << R"({"call": "viGetAttribute", "status": -1073807331, "times": 2})" << 1
        << QStringList{"VXI0 [E+]", "  Slot unknown - 4871 MB [E+]",
                       "    FC 2 | 7248 [ES] 2 VXI0::6::INSTR"};
}

void tst_vk5927fp_fcSelect::findFC()
{
    QFETCH(QString, resources);
    QFETCH(QString, faults);
    // Both lists are placed into one bench description. An empty faults string gives an empty
    // array.
    const QString json = QString(R"({"resources": [%1], "faults": [%2]})").arg(resources, faults);
    QVERIFY(benchtest::useBench(json.toUtf8().constData()));
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer; // no box may appear
    QTEST(dialog.findFC(), "found");
    QTEST(treeDump(dialog.tree), "tree");
    QCOMPARE(answerer.seen.size(), 0);
}

void tst_vk5927fp_fcSelect::exactly256Cards_data()
{
    QTest::addColumn<int>("cards");
    QTest::newRow("256") << 256;
    QTest::newRow("257") << 257;
}

void tst_vk5927fp_fcSelect::exactly256Cards()
{
    QFETCH(int, cards);
    QStringList carriers;
    // There is one carrier per 64 cards. 256 cards fill four carriers exactly; 257 add a fifth
    // carrier holding one card.
    for (int c = 0; c * 64 < cards; ++c)
        carriers << vxiCarrier(c + 1, manyCards(qMin(64, cards - c * 64)), 64);
    const QString json = QString(R"({"resources": [%1]})").arg(carriers.join(','));
    QVERIFY(benchtest::useBench(json.toUtf8().constData()));
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    // Queued for the over-limit message. With 256 cards it is never asked for.
    answerer.answer("Continue");
    QCOMPARE(dialog.findFC(), 256);
    int rows = 0;
    const QStringList dump = treeDump(dialog.tree);
    for (const QString &line : dump)
        rows += line.startsWith("    FC ");
    QCOMPARE(rows, 256);
    if (cards == 256) {
        QCOMPARE(answerer.seen.size(), 0);
        return;
    }
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QString("Kestrion 7248 SFP: Select Function Card"));
    QCOMPARE(answerer.seen[0].text,
             QString("Found more Function Cards than supported by this ZavoVidovEzuzu. Only "
                     "first 256 are available.\nPlease contact Quorvel's support if you need "
                     "support for more cards."));
    QCOMPARE(answerer.seen[0].buttons, QStringList{"Continue"});
    // The 257th card's carrier row stands, expanded and empty, where filling ended.
    QCOMPARE(dump.last(), QString("  Slot 5 - 4871 MB [E+]"));
    // The line before it is the fourth carrier's last card, FC 64 in slot 4.
    QCOMPARE(dump.at(dump.size() - 2), QString("    FC 64 | 7248 [ES] 64 VXI0::4::INSTR"));
}

void tst_vk5927fp_fcSelect::noCardFound_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("demo");
    QTest::newRow("demo") << "Run In Demo Mode" << 1 << 1;
    QTest::newRow("cancel") << "Cancel" << 0 << 0;
    // Try Again goes back to the first question. That question is then cancelled, so the result is
    // 0 and demo mode stays off.
    QTest::newRow("try again") << "Try Again" << 0 << 0;
}

void tst_vk5927fp_fcSelect::noCardFound()
{
    QFETCH(QString, choice);
    // ASRL1 has no carrier, so Auto Find finds no card.
    QVERIFY(benchtest::useBench(R"({"resources": [{"descriptor": "ASRL1::INSTR"}]})"));
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    answerer.answer(choice);
    if (choice == "Try Again") {
        answerer.answer("Cancel"); // the first question again
    }
    QTEST(dialog.connectFC(), "result");
    QTEST(dialog.demoMode, "demo");
    // seen[1] is the box shown after the search, with three ways on.
    QCOMPARE(answerer.seen[1].text, QString("No 7248 Function Card found on your system."));
    QCOMPARE(answerer.seen[1].buttons, (QStringList{"Try Again", "Run In Demo Mode", "Cancel"}));
    if (choice == "Try Again")
        QCOMPARE(answerer.seen[2].text, QString("How to connect to 7248 Function Card?"));
    QVERIFY(card.opened.isEmpty());
}

void tst_vk5927fp_fcSelect::oneCardOpensWithoutChoosing()
{
    // One carrier with a single card, at position 2.
    QVERIFY(benchtest::useBench(
        QString(R"({"resources": [%1]})").arg(vxiCarrier(4, R"({"position": 2})")).toUtf8()));
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    QCOMPARE(dialog.connectFC(), 1);
    // Only the question box appears. With a single card found, the selection dialog is skipped and
    // FC 2 is opened directly.
    QCOMPARE(answerer.seen.size(), 1); // no selection dialog
    QCOMPARE(card.opened, QStringList{"VXI0::4::INSTR"});
    QCOMPARE(card.openedFc, QList<int>{2});
    QCOMPARE(dialog.fcCount, 1);
    QCOMPARE(dialog.vi, 42u);
}

void tst_vk5927fp_fcSelect::severalCardsAreChosen()
{
    QVERIFY(benchtest::useBuiltInBench());
    FakeCard card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    answerer.act([](QDialog *d) {
        auto *select = qobject_cast<vk5927fp_fcSelect *>(d);
        // In the built-in bench, top-level row 1 is TCPIP0. Its first child is the LXI carrier,
        // whose second child is FC 2.
        QTreeWidgetItem *lxi = select->tree->topLevelItem(1)->child(0);
        // With its default command, setCurrentItem also selects the row, so OK takes FC 2 alone.
        select->tree->setCurrentItem(lxi->child(1));
        select->okButton->click();
    });
    QCOMPARE(dialog.connectFC(), 1);
    QCOMPARE(answerer.seen[1].title, QString("Kestrion 7248 SFP: Select Function Card"));
    QCOMPARE(card.opened, QStringList{"TCPIP0::192.168.2.100::INSTR"});
    QCOMPARE(card.openedFc, QList<int>{2});
}

void tst_vk5927fp_fcSelect::awkwardTypedDescriptors_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<bool>("opens");
    // Each of these reaches the driver, which refuses to open it.
    QTest::newRow("3000 characters") << "TCPIP::" + QString(3000, 'x') + "::INSTR" << false;
    QTest::newRow("non latin-1") << QString::fromUtf8("ТCPIP::192.168.2.100::INSTR") << false;
    QTest::newRow("two joined by a comma") << "VXI0::1::INSTR,TCPIP::192.168.2.100::INSTR" << false;
    QTest::newRow("search expression") << "?*INSTR" << false;
    // Blanks around a name are no part of it, as VISA reads names.
    QTest::newRow("blanks") << "  VXI0::1::INSTR  " << true;
}

// Whatever the user types reaches the driver and comes back as a clear
// "unavailable" message, with the way back to the question.
void tst_vk5927fp_fcSelect::awkwardTypedDescriptors()
{
    QFETCH(QString, descriptor);
    QVERIFY(benchtest::useBuiltInBench());
    // Passes opening and error text on to the vk7248 driver on the built-in bench. Only the record
    // of opened descriptors is kept from FakeCard.
    class DriverCard : public FakeCard
    {
    public:
        int32_t init(const char *rsrc, const int16_t *fc, uint16_t idQuery, uint16_t reset,
                     uint32_t *vi) override
        {
            opened << QString::fromLatin1(rsrc);
            // Only the first FC number is passed to the driver.
            return vk7248_init(rsrc, uint16_t(fc[0]), idQuery, reset, vi);
        }
        QString errorMessage(int32_t status) override
        {
            // The buffer is sized by the driver's own constant and zeroed, so a message the driver
            // leaves unwritten reads as empty.
            char text[vk7248_ERROR_MESSAGE_BUFLEN] = {};
            vk7248_error_message(0, status, text);
            return QString::fromLatin1(text);
        }
    } card;
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    answerer.answer("Enter Address");
    answerer.act([&](QDialog *d) { typeAddress(d, descriptor, 1); });
    answerer.answer("Cancel");
    QFETCH(bool, opens);
    QCOMPARE(dialog.connectFC(), opens ? 1 : 0);
    QCOMPARE(card.opened.size(), 1);
    // The same length as typed means nothing was trimmed or cut before the driver call, not even
    // the blanks the driver itself ignores.
    QCOMPARE(card.opened[0].size(), descriptor.size());
    if (opens) {
        QCOMPARE(answerer.seen.size(), 2);
        // A successful open leaves a real driver session. It is closed here so that cleanup's
        // count of open objects is zero.
        vk7248_close(dialog.vi);
        return;
    }
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY2(
        answerer.seen[2].text.startsWith("Selected 7248 Function Card is unavailable.\nError: "),
        qPrintable(answerer.seen[2].text));
    // The fixed prefix "Selected 7248 Function Card is unavailable.\nError: " is 51 characters
    // long. More than 60 therefore means at least ten characters of driver text follow.
    QVERIFY(answerer.seen[2].text.size() > 60); // the driver's words follow
}

void tst_vk5927fp_fcSelect::escapeEndsTheFlow_data()
{
    QTest::addColumn<bool>("noCard"); // else the card is unavailable
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("no card, Esc") << true << false;
    QTest::newRow("no card, window closed") << true << true;
    QTest::newRow("unavailable, Esc") << false << false;
    QTest::newRow("unavailable, window closed") << false << true;
}

// Esc and the window's close mean what the boxes' "Cancel" means: the flow
// ends, nothing opened.
void tst_vk5927fp_fcSelect::escapeEndsTheFlow()
{
    QFETCH(bool, noCard);
    QFETCH(bool, byClosing);
    // With only ASRL1 on the bench, Auto Find ends in the "not found" box.
    QVERIFY(benchtest::useBench(R"({"resources": [{"descriptor": "ASRL1::INSTR"}]})"));
    FakeCard card;
    // Every address typed is refused with this status, which leads to the "unavailable" box.
    card.statuses = {-1073807343};
    vk5927fp_fcSelect dialog(&card, 0);
    ModalAnswerer answerer;
    if (noCard) {
        answerer.answer("Auto Find");
    } else {
        answerer.answer("Enter Address");
        answerer.act([](QDialog *d) { typeAddress(d, "VXI0::9::INSTR", 1); });
    }
    bool stayedOpen = false;
    answerer.act([&](QDialog *box) {
        if (byClosing)
            box->close();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        // A box that ignored it is noted, and cancelled so that the test ends.
        if (box->isVisible()) {
            stayedOpen = true;
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                if (b->text() == "Cancel")
                    b->click();
        }
    });
    QCOMPARE(dialog.connectFC(), 0);
    QVERIFY(!stayedOpen);
    // With no card there are two boxes, the question and "not found". With an unavailable card
    // there are three: the question, the address dialog and "unavailable".
    const int boxes = noCard ? 2 : 3;
    QCOMPARE(answerer.seen.size(), boxes);
    // The last box recorded is the one the key or close was sent to.
    QCOMPARE(answerer.seen[boxes - 1].text.startsWith(noCard ? "No 7248" : "Selected 7248"), true);
    QCOMPARE(dialog.demoMode, 0);
}

void tst_vk5927fp_fcSelect::searchProgressOnlyEndsWithTheSearch_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Esc") << false;
    QTest::newRow("window closed") << true;
}

// While network carriers are asked, the progress dialog stays up whatever
// the user presses, and goes when the search is done.
void tst_vk5927fp_fcSelect::searchProgressOnlyEndsWithTheSearch()
{
    QFETCH(bool, byClosing);
    QVERIFY(benchtest::useBench(
        R"({"resources": [{"descriptor": "TCPIP0::10.0.0.7::INSTR", "carrierModel": 4862,
                           "cards": [{"position": 1}]}]})"));
    // A card object whose check, made by the search's worker, waits until the
    // test lets it go: the search runs exactly as long as the test needs.
    class GatedCard : public FakeCard
    {
    public:
        bool isSupported(uint16_t code) override
        {
            // Blocks the search's worker until the timer callback sets the promise.
            gate.wait();
            return FakeCard::isSupported(code);
        }
        std::promise<void> open;
        // Declared after the promise because it is built from that promise's future. Member order
        // makes the promise exist first.
        std::shared_future<void> gate = open.get_future().share();
    } card;
    vk5927fp_fcSelect dialog(&card, 0);

    QString title, label;
    int buttons = -1;
    bool shownModal = false, openAfter = false;
    QTimer watch;
    // Interval 0 polls on every pass of the event loop that findFC keeps running while its search
    // is under way.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Waits until the progress dialog is the active modal widget and shown.
        if (!progress || !progress->isVisible())
            return;
        watch.stop();
        title = progress->windowTitle();
        label = progress->labelText();
        buttons = progress->findChildren<QPushButton *>().size();
        shownModal = progress->isModal();
        if (byClosing)
            progress->close();
        else
            QTest::keyClick(progress, Qt::Key_Escape);
        // Lets the Esc key or the close be handled before visibility is checked.
        QCoreApplication::processEvents();
        openAfter = progress->isVisible();
        // Only now is the worker released, so the dialog was up for the whole attempt to end it.
        card.open.set_value();
    });
    watch.start();
    QCOMPARE(dialog.findFC(), 1);
    QCOMPARE(title, QString("Kestrion 7248"));
    QCOMPARE(label, QString("Searching..."));
    // No buttons, so the progress dialog offers no way to cancel.
    QCOMPARE(buttons, 0);
    QVERIFY(shownModal);
    QVERIFY(openAfter);
    // After findFC returns, the progress dialog is gone and no modal widget remains.
    QVERIFY(!QApplication::activeModalWidget());
    // The single top-level row is TCPIP0, holding the one carrier that was found.
    QCOMPARE(dialog.tree->topLevelItemCount(), 1);
}

QTEST_MAIN(tst_vk5927fp_fcSelect)
#include "tst_vk5927fp_fcSelect.moc"
