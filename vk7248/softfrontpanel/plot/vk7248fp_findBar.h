#ifndef VK7248FP_FINDBAR_H
#define VK7248FP_FINDBAR_H

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The plot's search: a box for a condition on the groups ("G1=0x30/0xF0"),
// buttons for the previous and next scan that meets it, and a line saying
// what the last search found. Ctrl+F goes to the box, Return and F3 find
// the next scan, Shift+F3 the previous one, while the plot's tab is shown.
// The bar only asks; the plot searches and writes the outcome back.
class vk7248fp_findBar : public QWidget
{
    Q_OBJECT

public:
    explicit vk7248fp_findBar(QWidget *parent);

    QString condition() const;
    QLineEdit *edit() const { return m_edit; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QLabel *messageLabel() const { return m_message; }

    // The outcome of the last search; `problem` marks a condition that
    // could not be used or a scan not found.
    void setMessage(const QString &text, bool problem);

signals:
    void findRequested(bool forward);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMessage();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_message = nullptr;
    QString m_text;
};

#endif
