#ifndef VK5927FP_SEARCHTHREADS_H
#define VK5927FP_SEARCHTHREADS_H

#include <QFuture>
#include <QVector>

// The threads of a search, made ahead. QtConcurrent makes every thread of a
// map before any of them starts working, and the system takes tens of
// milliseconds to make 128; made while the user reads the connection
// question, they wait in the global pool when "Auto Find" is clicked. The
// threads belong to the pool, which lets idle ones go after its expiry time.
class vk5927fp_searchThreads
{
public:
    vk5927fp_searchThreads() = default;
    ~vk5927fp_searchThreads();
    vk5927fp_searchThreads(const vk5927fp_searchThreads &) = delete;
    vk5927fp_searchThreads &operator=(const vk5927fp_searchThreads &) = delete;

    // Raises the global pool's limit to `count` threads if it is lower and
    // has the pool make that many, through a map of as many empty items (the
    // map makes all its threads before it runs any). Returns at once; does
    // nothing while an earlier warm-up still runs.
    void prepare(int count);
    bool isWarming() const;

private:
    QVector<int> items;
    QFuture<void> warmUp;
};

#endif
