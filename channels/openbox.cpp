/*
 * Opens a message box without blocking the caller and turns its end into one IDOK, IDCANCEL, IDYES
 * or IDNO answer, which the finished handler passes to the caller's callback.
 */
#include "channels/openbox.h"

#include "channels/guibridge.h"
#include "lib/prompt.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace zorv {

int MessageBoxAnswer(const QMessageBox& box, unsigned type)
{
    // Any button outside the four, or no button at all (the box was closed from its title bar),
    // takes the type's unanswered answer.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return CGuiBridge::UnansweredBox(type);
    }
}

QMessageBox* OpenMessageBox(QWidget* pParent, const QString& text, const QString& caption, unsigned type,
                            std::function<void(int nAnswer)> done)
{
    auto* box = new QMessageBox(pParent);
    box->setWindowTitle(caption);
    box->setText(text);
    PrepareMessageBox(*box, type);
    // Deletion is left to the finished handler, which must read the clicked button before the box
    // goes away.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(box, &QDialog::finished, box, [box, type, done = std::move(done)](int) {
        const int nAnswer = MessageBoxAnswer(*box, type);
        box->deleteLater();
        if (done)
            done(nAnswer);
    });
    box->open();
    return box;
}

} // namespace zorv
