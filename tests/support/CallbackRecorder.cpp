/*
 * Implements the static callback that an engine calls with a recorder's address as user data, and
 * the queries over what it recorded. Cancel queries are only counted and answered. Every other
 * code becomes a CallbackEvent holding a progress value, binary bytes or text, and the query count
 * is noted beside it.
 */
#include "CallbackRecorder.h"

namespace testsupport {

int32_t CallbackRecorder::Callback(int32_t code, const void *data, uintptr_t userData)
{
    // userData must be the address UserData returned; the recorder holds all the state.
    auto *self = reinterpret_cast<CallbackRecorder *>(userData);
    if (code == CB_QUERY_CANCEL) {
        // The index is zero-based: the first query passes 0 to cancelAnswer.
        const uint64_t index = self->cancelQueries++;
        return self->cancelAnswer ? self->cancelAnswer(index) : 0;
    }
    CallbackEvent event{code, {}, -1, {}};
    if (code == CB_PROGRESS) {
        // For progress, data must point to at least one byte.
        event.progress = *static_cast<const uint8_t *>(data);
    } else {
        bool binary = false;
        // A code registered twice takes its bytes from the last matching registration, since each
        // match reassigns them.
        for (const Binary &b : self->m_binary) {
            if (b.code == code) {
                const auto *bytes = static_cast<const uint8_t *>(data);
                event.bytes.assign(bytes, bytes + b.size);
                binary = true;
            }
        }
        // For a text code, null data leaves text empty; other data is read up to its first zero
        // byte.
        if (!binary && data)
            event.text = static_cast<const char *>(data);
    }
    self->events.push_back(std::move(event));
    // queriesBefore stays parallel to events: entry i belongs to event i.
    self->queriesBefore.push_back(self->cancelQueries);
    return self->otherAnswer;
}

std::vector<int> CallbackRecorder::Progress() const
{
    std::vector<int> values;
    for (const CallbackEvent &e : events)
        if (e.code == CB_PROGRESS)
            values.push_back(e.progress);
    return values;
}

std::vector<std::string> CallbackRecorder::TextsOf(int32_t code) const
{
    std::vector<std::string> texts;
    for (const CallbackEvent &e : events)
        if (e.code == code)
            texts.push_back(e.text);
    return texts;
}

std::vector<CallbackEvent> CallbackRecorder::Significant() const
{
    std::vector<CallbackEvent> out;
    for (const CallbackEvent &e : events)
        if (e.code != CB_PROGRESS)
            out.push_back(e);
    return out;
}

} // namespace testsupport
