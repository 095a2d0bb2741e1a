/*
 * Builds the group boxes of a norm-limit entry's fields and finds those fields again later. Each
 * edit and check box is named by the decimal text of its control id, and NormEdit and NormCheck
 * look that name up among the dialog's descendants, so a builder must have run on the dialog
 * before a lookup returns a field. The curve group's bLight flag picks both the group title and
 * which of the two id sets its fields carry.
 */
#include "view/normentryfields.h"

#include "res/texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zorv {
namespace {

// The id written as the object name is what NormEdit finds; the width stays between 70 and 90
// pixels.
QLineEdit* MakeEdit(QWidget* parent, int nID)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(nID));
    e->setMinimumWidth(70);
    e->setMaximumWidth(90);
    return e;
}

QCheckBox* MakeCheck(QWidget* parent, int nID, int nTextId)
{
    auto* c = new QCheckBox(LoadText(nTextId), parent);
    c->setObjectName(QString::number(nID));
    return c;
}

} // namespace

QGroupBox* MakeNormCurveGroup(QWidget* pDialog, bool bLight)
{
    using F = NormFieldIds;
    auto* g = new QGroupBox(LoadText(bLight ? IDS_LIGHT_TRANSMISSION : IDS_MEAN_RADIUS), pDialog);
    auto* grid = new QGridLayout(g);
    grid->addWidget(new QLabel(LoadText(IDS_HI), g), 0, 0);
    grid->addWidget(MakeEdit(g, bLight ? F::IDC_HI_LIGHT : F::IDC_HI_RADIUS), 0, 1);
    grid->addWidget(MakeCheck(g, bLight ? F::IDC_SHOW_LIGHT : F::IDC_SHOW_RADIUS, IDS_SHOW_INTERVAL), 0, 2);
    grid->addWidget(new QLabel(LoadText(IDS_LOW), g), 1, 0);
    grid->addWidget(MakeEdit(g, bLight ? F::IDC_LOW_LIGHT : F::IDC_LOW_RADIUS), 1, 1);
    grid->addWidget(MakeCheck(g, bLight ? F::IDC_SHOW_LIGHT_MAX : F::IDC_SHOW_RADIUS_MAX, IDS_SHOW_MAX), 1, 2);
    return g;
}

QGroupBox* MakeNormTimeGroup(QWidget* pDialog)
{
    auto* g = new QGroupBox(LoadText(IDS_NORM_TIME), pDialog);
    auto* row = new QHBoxLayout(g);
    row->addWidget(MakeEdit(g, NormFieldIds::IDC_NORM_TIME));
    row->addWidget(new QLabel(LoadText(IDS_NORM_SEC), g));
    row->addWidget(MakeCheck(g, NormFieldIds::IDC_SHOW_NORM_VALUE, IDS_SHOW));
    row->addStretch(1);
    return g;
}

// Null when no descendant of that type carries the id's name; the type filter keeps an edit and a
// check box from being confused.
QLineEdit* NormEdit(const QWidget* pDialog, int nID) { return pDialog->findChild<QLineEdit*>(QString::number(nID)); }

QCheckBox* NormCheck(const QWidget* pDialog, int nID) { return pDialog->findChild<QCheckBox*>(QString::number(nID)); }

} // namespace zorv
