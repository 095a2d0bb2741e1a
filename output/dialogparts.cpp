#include "output/dialogparts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zorv {

QGroupBox* MakeRadioGroup(QWidget* pParent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> buttons, QButtonGroup*& pGroup)
{
    auto* box = new QGroupBox(title, pParent);
    auto* layout = new QVBoxLayout(box);
    pGroup = new QButtonGroup(box);
    int value = 0;
    for (const auto& [id, text] : buttons) {
        auto* radio = new QRadioButton(text, box);
        radio->setObjectName(QString::number(id));
        pGroup->addButton(radio, value++);
        layout->addWidget(radio);
    }
    return box;
}

QHBoxLayout* MakeOkCancelRow(QDialog* pDialog, const QString& okText, const QString& cancelText)
{
    auto* ok = new QPushButton(okText, pDialog);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(cancelText, pDialog);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    QObject::connect(ok, &QPushButton::clicked, pDialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace zorv
