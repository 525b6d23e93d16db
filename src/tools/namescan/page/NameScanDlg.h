#pragma once

#include <string>

#include "framework/ToolPage.h"

class CHistoryCombo;
class CRangeProgress;
class CResultList;
class QCheckBox;
class QSpinBox;

class CNameScanDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CNameScanDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* StartBox() const { return m_start; }
    CHistoryCombo* EndBox() const { return m_end; }
    CResultList* List() const { return m_list; }
    QSpinBox* ParallelField() const { return m_parallel; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CRangeProgress* Progress() const { return m_progress; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    CHistoryCombo* m_start;
    CHistoryCombo* m_end;
    QSpinBox* m_parallel;
    QCheckBox* m_preferV6 = nullptr;
    CRangeProgress* m_progress;
    CResultList* m_list;
};
