#pragma once

#include <memory>
#include <string>

#include "core/PageWorker.h"
#include "framework/ToolPage.h"
#include "tools/echoplus/engine/EchoChannel.h"

class CEchoSendEdit;
class CEchoSession;
class CHistoryCombo;
class CResultText;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Echo Plus: a small terminal to the echo service or any TCP or UDP port. The session lives on the
// user-interface thread (the socket is watched by the event loop); only the connect and the letter
// generator have threads of their own.
class CEchoPlusDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CEchoPlusDlg(AppSettings& settings, QWidget* parent = nullptr);
    ~CEchoPlusDlg() override;

    void GetReport(std::string& report) const override;

    // For tests and the report.
    CHistoryCombo* ServerBox() const { return m_server; }
    QRadioButton* EchoChoice() const { return m_useEcho; }
    QRadioButton* PortChoice() const { return m_usePort; }
    QLineEdit* PortField() const { return m_port; }
    QRadioButton* TcpChoice() const { return m_tcp; }
    QRadioButton* UdpChoice() const { return m_udp; }
    QRadioButton* EnterChoice() const { return m_onEnter; }
    QRadioButton* EachCharacterChoice() const { return m_eachCharacter; }
    QRadioButton* AutoGenerateChoice() const { return m_autoGenerate; }
    QCheckBox* SendEnterAt() const { return m_sendEnterAt; }
    QSpinBox* EnterEvery() const { return m_enterEvery; }
    QRadioButton* LfChoice() const { return m_lf; }
    QRadioButton* CrLfChoice() const { return m_crlf; }
    QCheckBox* ShowAsHex() const { return m_hex; }
    CEchoSendEdit* SendField() const { return m_send; }
    CResultText* ReceivedField() const { return m_received; }
    bool IsConnected() const { return m_session != nullptr; }

protected:
    void OnGo() override;
    void OnStop() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override { return m_texts; }

private:
    QWidget* BuildOptions();
    QGroupBox* BuildSendOn(QWidget* parent);
    QWidget* BuildTexts();
    void BindToolSettings();
    void UpdateEnterAtEnabled();
    void OnConnectFinished(lp::Connection connection);
    void OnSessionEnded(lp::echoplus::ChannelStatus status);
    void EndSession();
    void ShowUnableToConnect();
    void ShowAppMessage(const QString& text);
    void AppendReceived(const QString& text);

    CHistoryCombo* m_server;
    QCheckBox* m_preferV6 = nullptr;
    QRadioButton* m_useEcho;
    QRadioButton* m_usePort;
    QLineEdit* m_port;
    QRadioButton* m_tcp;
    QRadioButton* m_udp;
    QRadioButton* m_onEnter;
    QRadioButton* m_eachCharacter;
    QRadioButton* m_autoGenerate;
    QCheckBox* m_sendEnterAt;
    QSpinBox* m_enterEvery;
    QLabel* m_characters;
    QRadioButton* m_lf;
    QRadioButton* m_crlf;
    QCheckBox* m_hex;
    CEchoSendEdit* m_send;
    CResultText* m_received;
    QWidget* m_texts;

    std::string m_target;  // the reduced server text of the running Go
    std::unique_ptr<lp::PageWorker> m_connector;
    int m_connectAttempt = 0;           // a Stop makes the outcome of an earlier connect stale
    CEchoSession* m_session = nullptr;  // a child of the page while connected
};
