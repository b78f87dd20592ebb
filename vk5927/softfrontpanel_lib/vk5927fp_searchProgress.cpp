#include "vk5927fp_searchProgress.h"

#include <QCloseEvent>

vk5927fp_searchProgress::vk5927fp_searchProgress(QWidget *parent) : QProgressDialog(parent) {}

void vk5927fp_searchProgress::reject()
{
    // Esc: the search goes on.
}

void vk5927fp_searchProgress::closeEvent(QCloseEvent *event)
{
    // Not QProgressDialog's: that cancels, which hides the dialog.
    event->ignore();
}
