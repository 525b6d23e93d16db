#pragma once

#include <QObject>

class QProcess;

// Finds out whether results can be sent by mail: xdg-email is installed and the desktop names a default
// program for mailto: links. Once found true it stays true; until then every Check() looks again (in the
// background, one look at a time).
class CMailProbe final : public QObject {
    Q_OBJECT
public:
    explicit CMailProbe(QObject* parent = nullptr);
    ~CMailProbe() override;

    bool Available() const { return m_available; }
    void Check();
    // True while a look is under way.
    bool Checking() const { return m_query != nullptr; }

signals:
    void availableChanged(bool available);

private:
    void OnQueryFinished();

    QProcess* m_query = nullptr;
    bool m_available = false;
};
