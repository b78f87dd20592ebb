/*
 * Feeds vk7248fp_splashDescription a table of descriptions, each row paired with the text expected
 * back: a standalone upper-case FC becomes Function Card at every occurrence, the card's own
 * description included, while lower- or mixed-case fc and an FC with no blank before it stay as
 * given.
 */
#include "vk7248_fc.h"
#include "vk7248fp_splashDescription.h"

#include <QtTest>

class tst_vk7248fp_splashDescription : public QObject
{
    Q_OBJECT

private slots:
    void description_data();
    void description();
};

void tst_vk7248fp_splashDescription::description_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the card's own")
        << vk7248_fc().description() << "48-Channel Digital I/O Function Card";
    QTest::newRow("short form") << "48-Channel Digital I/O FC"
                                << "48-Channel Digital I/O Function Card";
    QTest::newRow("every occurrence") << "A FC and B FC"
                                      << "A Function Card and B Function Card";
    QTest::newRow("lower case kept") << "48-Channel fc and Fc"
                                     << "48-Channel fc and Fc";
    // FC at the very start of the text has no blank before it either, so it is expected to stay,
    // like xFC.
    QTest::newRow("no blank before") << "FC first, xFC"
                                     << "FC first, xFC";
}

void tst_vk7248fp_splashDescription::description()
{
    QFETCH(QString, given);
    QTEST(vk7248fp_splashDescription(given), "shown");
}

QTEST_MAIN(tst_vk7248fp_splashDescription)
#include "tst_vk7248fp_splashDescription.moc"
