#pragma once
// A profile and prompt of their own per test, and a view over a document of
// records.
#include "lib/filedialogs.h"
#include "records/zorvdoc.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testprompt.h"
#include "view/zorvview.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zorv::test {

class ViewSandbox : public IFileDialogs {
public:
    ViewSandbox();
    ~ViewSandbox() override;
    bool GetOpenFileName(const FileDialogRequest&, QString& path) override;
    bool GetSaveFileName(const FileDialogRequest&, QString& path) override;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

// A document with records and its view, sized like a main window.
class ViewHost {
public:
    explicit ViewHost(int cx = 1000, int cy = 700);
    ~ViewHost();
    void Add(const CListDataItem& r);
    // Selects these rows (and no others), as the user does.
    void Select(const std::vector<int>& rows);
    ListViewItems& List() { return *m_doc.GetRecords(); }
    // The curve window's picture at its size, or at cx by cy.
    QImage Curves(int cx = 0, int cy = 0);

    ViewSandbox m_box;
    CZorvDoc m_doc;
    std::unique_ptr<CZorvView> m_view;
};

// Saves the picture under $ZORV_REVIEW_DIR when that is set, for a person to
// look at.
void SaveForReview(const QImage& image, const QString& name);

} // namespace zorv::test
