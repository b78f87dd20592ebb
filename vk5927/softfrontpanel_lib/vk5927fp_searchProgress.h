#ifndef VK5927FP_SEARCHPROGRESS_H
#define VK5927FP_SEARCHPROGRESS_H

#include <QProgressDialog>

class QCloseEvent;

// The progress dialog of a search that cannot be given up half-way: Esc and
// the window's close leave it open, so that the window stays live while the
// search runs. Only its work ends it, through reset().
class vk5927fp_searchProgress : public QProgressDialog
{
    Q_OBJECT

public:
    explicit vk5927fp_searchProgress(QWidget *parent);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

#endif
