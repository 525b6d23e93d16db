#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QProcess;
class QTemporaryDir;

// Hands a report to the user's mail program as an attachment: the text goes into "<title>.txt" in a
// folder of its own that only this user can read, and `xdg-email --attach` opens a new message with it.
// The mail program may read the file long after xdg-email has returned, so every folder is kept until
// the sender goes (at the latest when the program ends); a hand-over that failed removes its folder at
// once. None is left behind.
class CMailSender final : public QObject {
    Q_OBJECT
public:
    enum class Result { Started, NoMailTool, WriteFailed };

    explicit CMailSender(QObject* parent = nullptr);
    ~CMailSender() override;

    // Starts the hand-over; a failure later on comes as handOverFailed.
    Result Send(const QString& title, const std::string& report);
    // Attachments kept on disk now.
    QStringList AttachmentPaths() const;

    // The texts of the three mail failures.
    static QString NoMailToolMessage();
    static QString NoMailProgramMessage();
    static QString SendFailedMessage();

signals:
    void handOverFailed(const QString& message);

private:
    struct Attachment {
        std::unique_ptr<QTemporaryDir> folder;
        QString path;
        QProcess* process;
    };
    void OnFinished(QProcess* process, bool ok, int exitCode);
    void Forget(QProcess* process, bool removeFile);

    std::vector<Attachment> m_attachments;
};
