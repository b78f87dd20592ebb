#include "vk5927fp_licenseViewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>
#include <QVBoxLayout>

vk5927fp_licenseViewer::vk5927fp_licenseViewer(QWidget *parent, const QString &title,
                                               const QString &resource)
    : QDialog(parent)
{
    // The text area's size is given for 96 dots per inch.
    const double scale = logicalDpiX() / 96.0;

    setModal(true);
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    auto *textEdit = new QTextEdit(this);
    layout->addWidget(textEdit);
    auto *buttonRow = new QHBoxLayout;
    layout->addLayout(buttonRow);
    buttonRow->addStretch();
    auto *okButton = new QPushButton(QStringLiteral("Ok"), this);
    buttonRow->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // The texts are laid out in fixed columns.
    textEdit->setLineWrapMode(QTextEdit::NoWrap);
    textEdit->setMinimumWidth(static_cast<int>(650 * scale));
    textEdit->setMinimumHeight(static_cast<int>(500 * scale));
    textEdit->setReadOnly(true);
    QFont font = textEdit->font();
    font.setFamily(QStringLiteral("Courier"));
    textEdit->setFont(font);

    // An unreadable resource leaves the viewer empty; it opens all the same.
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        textEdit->setPlainText(stream.readAll());
    }
}
