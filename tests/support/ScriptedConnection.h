#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/Deadline.h"
#include "support/ScriptStep.h"

namespace lp::test {

// Runs one script on one accepted connection, on the calling thread, and closes the descriptor.
// Every byte that arrives is handed to `record` in order, whichever step read it, and every byte that
// leaves to `sent`.
class ScriptedConnection final {
public:
    using Recorder = std::function<void(std::string_view)>;

    ScriptedConnection(int fd, const CancelToken& cancel, Recorder record, Recorder sent)
        : m_fd(fd), m_cancel(cancel), m_record(std::move(record)), m_sent(std::move(sent)) {}
    ~ScriptedConnection();
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;

    void Run(const Script& script);

private:
    bool Do(const Step& step);
    bool ReadMore(Deadline deadline);
    bool SendAll(std::string_view bytes);
    bool ExpectLine();
    bool Read(std::size_t count);
    bool SendSlowly(const Step& step);
    bool Flood(std::string_view bytes);
    bool Trickle(const Step& step);
    void CloseGracefully();
    void Abort();
    void Silent();
    std::string Take(std::size_t count);

    int m_fd;
    const CancelToken& m_cancel;
    Recorder m_record;
    Recorder m_sent;
    std::string m_pending;  // received but not yet taken by a step
    bool m_ended = false;   // the client closed its side
};

}  // namespace lp::test
