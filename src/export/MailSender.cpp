#include "export/MailSender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// xdg-email's exit status when no program can send the message.
constexpr int kXdgNoTool = 3;

// Page titles are plain words, but a file name must never leave its folder.
QString FileName(const QString& title) {
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".txt");
}

}  // namespace

CMailSender::CMailSender(QObject* parent) : QObject(parent) {}

CMailSender::~CMailSender() {
    for (Attachment& attachment : m_attachments) {
        if (attachment.process != nullptr) {
            // Only xdg-email itself ends here; a mail program it started is not its child to take along.
            attachment.process->disconnect(this);
            attachment.process->kill();
            attachment.process->waitForFinished(1000);
        }
    }
}

QString CMailSender::NoMailToolMessage() {
    return tr("Mail cannot be sent from here: the xdg-email program (package xdg-utils) is not installed.");
}

QString CMailSender::NoMailProgramMessage() {
    return tr(
        "No email program is set up on this desktop. Choose a default email program, then send "
        "again.");
}

QString CMailSender::SendFailedMessage() {
    return tr("The results could not be handed to your email program.");
}

CMailSender::Result CMailSender::Send(const QString& title, const std::string& report) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        return Result::NoMailTool;
    }
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/linkprober-mail-XXXXXX"));
    if (!folder->isValid()) {
        return Result::WriteFailed;
    }
    const QString path = folder->filePath(FileName(title));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(report.data(), static_cast<qint64>(report.size())) != static_cast<qint64>(report.size()) ||
        !file.flush()) {
        return Result::WriteFailed;
    }
    file.close();
    auto* process = new QProcess(this);
    // No pipes: the mail program may outlive this program, and must not die writing to a closed pipe.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        OnFinished(process, status == QProcess::NormalExit && exitCode == 0, exitCode);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            OnFinished(process, false, -1);
        }
    });
    m_attachments.push_back({std::move(folder), path, process});
    process->start(program, {QStringLiteral("--attach"), path});
    return Result::Started;
}

void CMailSender::OnFinished(QProcess* process, bool ok, int exitCode) {
    Forget(process, !ok);
    if (!ok) {
        emit handOverFailed(exitCode == kXdgNoTool ? NoMailProgramMessage() : SendFailedMessage());
    }
}

void CMailSender::Forget(QProcess* process, bool removeFile) {
    process->deleteLater();
    for (auto it = m_attachments.begin(); it != m_attachments.end(); ++it) {
        if (it->process == process) {
            it->process = nullptr;
            if (removeFile) {
                m_attachments.erase(it);
            }
            return;
        }
    }
}

QStringList CMailSender::AttachmentPaths() const {
    QStringList paths;
    for (const Attachment& attachment : m_attachments) {
        paths << attachment.path;
    }
    return paths;
}
