#pragma once

#include "framework/ToolPage.h"
#include "tools/time/engine/SystemClock.h"
#include "tools/time/engine/TimeClient.h"

class QCheckBox;
class CFlatButton;
class CHistoryCombo;
class CValueLabel;
class QRadioButton;
class QTimer;

class CTimeDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CTimeDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    // The clock that "System:" shows and Set Time sets; tests put a clock of their own here.
    void SetClock(lp::time::ClockAccess clock);
    // Like Go, but sets this computer's clock to the server's time once it has come.
    void SetTime();

    CHistoryCombo* ServerBox() const { return m_server; }
    CValueLabel* SystemField() const { return m_system; }
    CValueLabel* ServerTimeField() const { return m_serverTime; }
    CValueLabel* DifferenceField() const { return m_difference; }
    CFlatButton* SetTimeButton() const { return m_setTime; }
    QRadioButton* ProtocolButton(lp::time::Protocol protocol) const;

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;

private:
    void BuildLayout();
    lp::time::Protocol SelectedProtocol() const;
    void ShowSystemTime();
    void ShowFailure();
    void ShowResult(const lp::time::ServerTime& server, lp::time::TimePoint now, int setError);

    lp::time::ClockAccess m_clock = lp::time::SystemClock();
    bool m_setClock = false;
    CHistoryCombo* m_server;
    QCheckBox* m_preferV6 = nullptr;
    QRadioButton* m_protocolButtons[3];
    CFlatButton* m_setTime;
    CValueLabel* m_system;
    CValueLabel* m_serverTime;
    CValueLabel* m_difference;
    QTimer* m_tick;
};
