/*
 * Switches a channel menu's first item between Start and calibrate-with-water by rewriting an
 * existing action in place: its text, its command id and its status tip. Each action's command id
 * is kept in its data. The channel's menu is found by its position in the menu bar, but the action
 * to rewrite is looked up by command id across the whole bar.
 */
#include "view/channelmenu.h"

#include "lib/prompt.h"
#include "res/commandids.h"
#include "res/texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zorv {
namespace {

// An action without data counts as command 0.
int CommandOf(const QAction* a) { return a->data().isValid() ? a->data().toInt() : 0; }

// The first item with the id through the menus, each before its submenus.
QAction* FindItem(const QList<QAction*>& actions, int nId)
{
    for (QAction* a : actions) {
        // A submenu is searched before the items that follow it, and the action that opens a
        // submenu is never itself a match.
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindItem(sub->actions(), nId))
                return found;
        } else if (!a->isSeparator() && CommandOf(a) == nId) {
            return a;
        }
    }
    return nullptr;
}

void MakeItem(QAction* a, int nTextId, int nCommandId)
{
    a->setText(LoadText(nTextId));
    a->setData(nCommandId);
    // The status tip is the first line of the command's text when that text exists; otherwise it
    // is cleared.
    a->setStatusTip(HasText(nCommandId) ? LoadText(nCommandId).section(QLatin1Char('\n'), 0, 0) : QString());
}

} // namespace

void SetChannelMenuCalibrated(QMenuBar* pMenuBar, int ch, bool bCalibrated)
{
    // Only channels 0 to 3 are handled, and a null menu bar does nothing.
    if (!pMenuBar || ch < 0 || ch >= 4)
        return;
    const QList<QAction*> bar = pMenuBar->actions();
    const int nPos = ch + MENU_CHANNEL1;
    QMenu* pMenu = nPos < bar.size() ? bar[nPos]->menu() : nullptr;
    if (!pMenu || pMenu->actions().isEmpty())
        return;
    const int nFirst = CommandOf(pMenu->actions().first());
    const int nStart = kChannelStartId[ch];
    const int nCalibrate = kChannelCalibrateId[ch];
    if (bCalibrated) {
        // Nothing happens when the item already shows the wanted command, so the message below is
        // not repeated.
        if (nFirst == nStart)
            return;
        if (QAction* a = FindItem(bar, nCalibrate))
            MakeItem(a, IDS_START, nStart);
        return;
    }
    if (nFirst == nCalibrate)
        return;
    if (QAction* a = FindItem(bar, nStart))
        MakeItem(a, IDS_CALIBRATE_WITH_WATER, nCalibrate);
    // The message comes even when no Start item was found. "%i" becomes the channel counted from
    // 1, so channel 0 shows as 1.
    AfxMessageBox(LoadText(IDS_NOT_CALIBRATED_CHANNEL).replace(QLatin1String("%i"), QString::number(ch + 1)), MB_OK);
}

} // namespace zorv
