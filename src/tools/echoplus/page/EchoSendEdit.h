#pragma once

#include <QPlainTextEdit>
#include <string>

// The "Send:" field. During a session every typed character is handed on (Enter as a carriage return)
// before it shows in the field; otherwise it is a plain text field. Pasting and dropping text are refused.
class CEchoSendEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CEchoSendEdit(QWidget* parent = nullptr);

    void SetSessionActive(bool active) { m_session = active; }

signals:
    // One typed character as octets, with its repeat count.
    void typed(const std::string& character, int repeat);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_session = false;
};
