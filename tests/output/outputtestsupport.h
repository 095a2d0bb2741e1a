#pragma once
// What the printing, export and report tests share: PNG and PDF files read
// back (libpng, poppler), file dialogs that answer from a script, a view over
// sample records, and modal dialogs answered as they open.
#include "lib/filedialogs.h"
#include "output/printsettings.h"
#include "tests/view/viewtestsupport.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace zorv::test {

struct PngRead {
    bool ok = false;
    int width = 0, height = 0, bitDepth = 0, colorType = 0;
    std::vector<uint8_t> rgb;
};
PngRead ReadPng(const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// The pages of a PDF: their text, and their pictures at a resolution.
struct PdfRead {
    bool ok = false;
    std::vector<QString> pages;
    QString Text() const;
};
PdfRead ReadPdf(const QByteArray& bytes);
std::vector<QImage> RenderPdf(const QByteArray& bytes, double dpi);
// The line-to operators of the PDF's content streams: the vertices drawn.
int PdfLineVertices(const QByteArray& bytes);

// Save dialogs answered in order: a path, or an empty one for Cancel; the
// requests are kept. Open dialogs are cancelled.
class ScriptedFileDialogs : public IFileDialogs {
public:
    ScriptedFileDialogs() { SetFileDialogs(this); }
    ~ScriptedFileDialogs() override { SetFileDialogs(nullptr); }
    bool GetOpenFileName(const FileDialogRequest&, QString&) override { return false; }
    bool GetSaveFileName(const FileDialogRequest& request, QString& path) override;
    std::deque<QString> answers;
    std::vector<FileDialogRequest> requests;
};

// A view over records of nPoints points named "ADP 0", "ADP 1", ..., whose
// print settings can be set as the print-properties dialog stores them.
class OutputHost : public ViewHost {
public:
    explicit OutputHost(int nRecords = 0, int nPoints = 1224);
    void UsePrintSettings(const PrintSettings& settings);
    CZorvView& View() { return *m_view; }
    ScriptedFileDialogs m_files;
};

// While it lives, every modal dialog that opens is handed to the function
// (its class name is kept) and then closed with Cancel unless it closed.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer = {});
    ~ModalAnswerer();
    QStringList shown;

private:
    struct Watch;
    Watch* m_pWatch;
};

} // namespace zorv::test
