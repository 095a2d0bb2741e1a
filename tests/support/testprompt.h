/*
 * Stands in for the message prompt while it exists, registering itself with SetPrompt and clearing
 * that on destruction. Each Message is stored under the mutex and answered from the queue that
 * Answer fills, oldest first.
 */
#pragma once
// Records every message instead of showing it, and answers from a script.
#include "lib/prompt.h"

#include <deque>
#include <mutex>
#include <vector>

namespace zorv::test {

struct ShownMessage {
    QString text;
    unsigned type;
    int nTextId;
};

class RecordingPrompt : public IPrompt {
public:
    RecordingPrompt() { SetPrompt(this); }
    ~RecordingPrompt() override { SetPrompt(nullptr); }

    int Message(const QString& text, unsigned type, int nTextId) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back({text, type, nTextId});
        if (!m_answers.empty()) {
            int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        // The low four bits of type select the buttons, so icon or default-button flags do not
        // change the default answer.
        return ((type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL) ? IDNO : IDOK;
    }

    // The next answers, in order; after them Yes/No questions get IDNO, others IDOK.
    void Answer(int a)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(a);
    }
    std::vector<ShownMessage> Shown() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    std::vector<int> ShownIds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> ids;
        for (const auto& m : m_shown)
            ids.push_back(m.nTextId);
        return ids;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued answers are kept.
        m_shown.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ShownMessage> m_shown;
    std::deque<int> m_answers;
};

} // namespace zorv::test
