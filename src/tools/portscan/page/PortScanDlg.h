#pragma once

#include <string>

#include "framework/ToolPage.h"

class CHistoryCombo;
class CResultList;
class CRangeProgress;
class CValueLabel;
class QCheckBox;
class QRadioButton;
class QSpinBox;

class CPortScanDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CPortScanDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* StartBox() const { return m_start; }
    CHistoryCombo* EndBox() const { return m_end; }
    QSpinBox* StartPortBox() const { return m_startPort; }
    QSpinBox* EndPortBox() const { return m_endPort; }
    QRadioButton* TcpButton() const { return m_tcp; }
    QRadioButton* UdpButton() const { return m_udp; }
    QCheckBox* ResponseBox() const { return m_response; }
    QSpinBox* TimeoutBox() const { return m_timeout; }
    QSpinBox* ParallelBox() const { return m_parallel; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CValueLabel* TestingBox() const { return m_testing; }
    CResultList* List() const { return m_list; }
    CRangeProgress* Progress() const { return m_progress; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QLayout* BuildPorts();
    QLayout* BuildOptions();
    QLayout* BuildTesting();
    // Reads the port edits, swapping them (and writing them back) when the end is below the start.
    void TakePorts();

    CHistoryCombo* m_start;
    CHistoryCombo* m_end;
    QSpinBox* m_startPort;
    QSpinBox* m_endPort;
    QRadioButton* m_udp;
    QRadioButton* m_tcp;
    QCheckBox* m_response;
    QSpinBox* m_timeout;
    QSpinBox* m_parallel;
    QCheckBox* m_preferV6 = nullptr;
    CValueLabel* m_testing;
    CRangeProgress* m_progress;
    CResultList* m_list;
};
