#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The Throughput password in the desktop's keyring (the Secret Service), never in the settings file.
// Where no keyring answers, the password lives for the session only, and the page is told once.
class CPasswordKeeper final : public QObject {
    Q_OBJECT
public:
    explicit CPasswordKeeper(QObject* parent = nullptr);

    // Reads the stored password; loaded runs with it once the keyring has answered (not when none is).
    void Load(std::function<void(const QString&)> loaded);
    // Stores password (an empty one removes it) unless it is what the keyring holds already; unkept runs
    // once per session when the keyring cannot keep it. wait: return only once the keyring has answered
    // or a few seconds have passed (at exit, when no event loop will deliver the answer later).
    void Store(const QString& password, bool wait = false);

    void OnUnkept(std::function<void()> unkept) { m_unkept = std::move(unkept); }

    static const char* const kUnkeptText;

private:
    QString m_stored;
    bool m_known = false;
    std::function<void()> m_unkept;
};
