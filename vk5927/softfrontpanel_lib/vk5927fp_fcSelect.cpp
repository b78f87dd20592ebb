#include "vk5927fp_fcSelect.h"

#include "vk5927fp_genFC.h"
#include "vk5927fp_icons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int statusTipRole = 4;

bool isSelectable(const QTreeWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsSelectable);
}

const char *const selectHint =
    "Select one available function card and then click \"OK\" \nor click \"Cancel\" to quit";
} // namespace

vk5927fp_fcSelect::vk5927fp_fcSelect(vk5927fp_genFC *fc, int multiSelect) : fc(fc)
{
    const int model = fc ? fc->modelCode : 0;
    setWindowTitle(QStringLiteral("Kestrion ") + QStringLiteral("%1").arg(model, 4, 16, QLatin1Char(' ')) +
                   QStringLiteral(" SFP: Select Function Card"));
    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("System"), QStringLiteral("FC Model")});
    const int h = fontMetrics().height();
    tree->setMinimumWidth(24 * h);
    tree->setMinimumHeight(24 * h);
    if (multiSelect)
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &vk5927fp_fcSelect::okPressed);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { dblClick(item); });

    demoMode = 0;
    vi = 0;
    adjustSize();
}

vk5927fp_fcSelect::~vk5927fp_fcSelect() = default;

void vk5927fp_fcSelect::okPressed()
{
    selectedItems = tree->selectedItems();
    fcCount = selectedItems.size();
    descriptor.clear();
    if (selectedItems.isEmpty())
        return;
    for (int i = 0; i < selectedItems.size(); ++i) {
        QTreeWidgetItem *item = selectedItems.at(i);
        if (!isSelectable(item)) {
            qDebug("%s", selectHint);
            return;
        }
        if (i < 256)
            fcNumbers[i] = static_cast<int16_t>(item->data(0, statusTipRole).toInt());
        descriptor += item->data(1, statusTipRole).toString();
        if (i + 1 == selectedItems.size()) {
            accept();
            return;
        }
        descriptor += QLatin1Char(',');
    }
}

void vk5927fp_fcSelect::dblClick(QTreeWidgetItem *item)
{
    if (!isSelectable(item))
        return;
    QTreeWidgetItem *current = tree->currentItem();
    if (!isSelectable(current)) {
        qDebug("%s", selectHint);
        return;
    }
    fcNumbers[0] = static_cast<int16_t>(current->data(0, statusTipRole).toInt());
    descriptor = current->data(1, statusTipRole).toString();
    fcCount = 1;
    accept();
}

// The search and the connection dialogue come with the connection work; until
// then the panel starts in demo mode and never reaches them.
int vk5927fp_fcSelect::findFC()
{
    tree->clear();
    return 0;
}

int vk5927fp_fcSelect::connectFC() { return 0; }
