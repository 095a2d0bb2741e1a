#include "app/programicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace zorv {

QIcon BuiltInProgramIcon()
{
    // Drawn from the picture at each size, so that nothing depends on an
    // image plugin being installed.
    QSvgRenderer renderer(QStringLiteral(":/zorv/zorv.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm(n, n);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon ProgramIcon()
{
    const QString name = QStringLiteral("zorv");
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return BuiltInProgramIcon();
}

} // namespace zorv
