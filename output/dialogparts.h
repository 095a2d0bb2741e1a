#pragma once
// A piece the output dialogs are built of: a titled group of radio buttons.
#include <QString>

#include <initializer_list>
#include <utility>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace zorv {

// Radio buttons named by their control ids, with their texts, numbered 0, 1,
// ... in the button group.
QGroupBox* MakeRadioGroup(QWidget* pParent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> buttons, QButtonGroup*& pGroup);

} // namespace zorv
