#include "export/MailProbe.h"

#include <QProcess>
#include <QStandardPaths>

CMailProbe::CMailProbe(QObject* parent) : QObject(parent) {}

CMailProbe::~CMailProbe() {
    if (m_query != nullptr) {
        m_query->kill();
        m_query->waitForFinished(1000);
    }
}

void CMailProbe::Check() {
    if (m_available || m_query != nullptr) {
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) {
        return;
    }
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty()) {
        return;
    }
    m_query = new QProcess(this);
    m_query->setStandardInputFile(QProcess::nullDevice());
    m_query->setStandardErrorFile(QProcess::nullDevice());
    connect(m_query, &QProcess::finished, this, &CMailProbe::OnQueryFinished);
    connect(m_query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            OnQueryFinished();
        }
    });
    m_query->start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/mailto")});
}

void CMailProbe::OnQueryFinished() {
    if (m_query == nullptr) {
        return;
    }
    const bool found = m_query->exitStatus() == QProcess::NormalExit && m_query->exitCode() == 0 &&
                       !m_query->readAllStandardOutput().trimmed().isEmpty();
    m_query->deleteLater();
    m_query = nullptr;
    if (found) {
        m_available = true;
        emit availableChanged(true);
    }
}
