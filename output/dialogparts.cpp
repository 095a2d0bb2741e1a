/*
 * Builds a titled box of radio buttons, laid out vertically, with a button group owned by the box.
 */
#include "output/dialogparts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zorv {

QGroupBox* MakeRadioGroup(QWidget* pParent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> buttons, QButtonGroup*& pGroup)
{
    auto* box = new QGroupBox(title, pParent);
    auto* layout = new QVBoxLayout(box);
    pGroup = new QButtonGroup(box);
    // Group ids are positions, so checkedId() gives the chosen button's index; the control id
    // lives only in the object name.
    int value = 0;
    for (const auto& [id, text] : buttons) {
        auto* radio = new QRadioButton(text, box);
        radio->setObjectName(QString::number(id));
        pGroup->addButton(radio, value++);
        layout->addWidget(radio);
    }
    return box;
}

} // namespace zorv
