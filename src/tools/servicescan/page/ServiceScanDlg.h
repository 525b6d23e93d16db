#pragma once

#include <string>

#include "framework/ToolPage.h"

class CHistoryCombo;
class CRangeProgress;
class CResultList;
class CValueLabel;
class QCheckBox;
class QComboBox;
class QSpinBox;

class CServiceScanDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CServiceScanDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* StartBox() const { return m_start; }
    CHistoryCombo* EndBox() const { return m_end; }
    QSpinBox* PortField() const { return m_port; }
    QComboBox* ServiceList() const { return m_service; }
    QCheckBox* LookupBox() const { return m_lookup; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    QSpinBox* ParallelField() const { return m_parallel; }
    CValueLabel* StatusBox() const { return m_status; }
    CResultList* List() const { return m_list; }
    CRangeProgress* Progress() const { return m_progress; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QLayout* BuildFields();

    CHistoryCombo* m_start;
    CHistoryCombo* m_end;
    QSpinBox* m_port;
    QComboBox* m_service;
    CValueLabel* m_status;
    QCheckBox* m_lookup;
    QCheckBox* m_preferV6;
    QSpinBox* m_parallel;
    CRangeProgress* m_progress;
    CResultList* m_list;
};
