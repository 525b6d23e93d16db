#pragma once

#include "framework/ToolPage.h"
#include "tools/daytime/engine/DaytimeEngine.h"

class QCheckBox;
class CHistoryCombo;
class CValueLabel;
class QRadioButton;

class CDaytimeDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CDaytimeDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* ServerBox() const { return m_server; }
    CValueLabel* ResultField() const { return m_result; }
    QRadioButton* TransportButton(lp::daytime::Transport transport) const;

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void ShowReply(const QString& text);
    void AlignResult();

    CHistoryCombo* m_server;
    QCheckBox* m_preferV6 = nullptr;
    QRadioButton* m_tcp;
    QRadioButton* m_udp;
    CValueLabel* m_result;
};
