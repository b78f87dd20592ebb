// Threads made ahead for a search, in the global pool.
#include "vk5927fp_searchThreads.h"

#include <QDir>
#include <QThreadPool>
#include <QtTest>

class tst_vk5927fp_searchThreads : public QObject
{
    Q_OBJECT

private slots:
    void init() { QThreadPool::globalInstance()->setMaxThreadCount(2); }

    // The pool makes them all, each once, and keeps them: the process has
    // that many more threads once the warm-up is over (the first test, so the
    // pool has none of its own yet).
    void makesTheThreads()
    {
        const auto threadCount = [] {
            return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        };
        const int before = threadCount();
        vk5927fp_searchThreads threads;
        threads.prepare(16);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 16);
        QTRY_VERIFY(!threads.isWarming());
        QCOMPARE(threadCount() - before, 16);
    }

    // A pool already at a higher limit keeps it.
    void keepsAHigherLimit()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(40);
        vk5927fp_searchThreads threads;
        threads.prepare(8);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 40);
        QTRY_VERIFY(!threads.isWarming());
    }
};

QTEST_GUILESS_MAIN(tst_vk5927fp_searchThreads)
#include "tst_vk5927fp_searchThreads.moc"
