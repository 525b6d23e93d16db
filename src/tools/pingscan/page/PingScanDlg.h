#pragma once

#include "framework/ToolPage.h"
#include "tools/icmpcommon/EchoStatistics.h"

class CHistoryCombo;
class CRangeProgress;
class CResultList;
class CValueLabel;
class QCheckBox;
class QSpinBox;

class CPingScanDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CPingScanDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* StartBox() const { return m_start; }
    CHistoryCombo* EndBox() const { return m_end; }
    QSpinBox* TimeoutBox() const { return m_timeout; }
    QSpinBox* DelayBox() const { return m_delay; }
    QSpinBox* PacketSizeBox() const { return m_packetSize; }
    QCheckBox* NameLookupBox() const { return m_lookup; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    QSpinBox* ParallelField() const { return m_parallel; }
    CResultList* List() const { return m_list; }
    CRangeProgress* Progress() const { return m_progress; }
    // The value boxes in the order of the page: Max, Min, Avg, Loss, Lost.
    const std::vector<CValueLabel*>& Figures() const { return m_figures; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QLayout* BuildFields();
    QWidget* BuildStatistics();
    void ShowFigures(const lp::EchoStatisticsTexts& texts, bool anyLost);
    lp::EchoStatisticsTexts FigureTexts() const;

    CHistoryCombo* m_start;
    CHistoryCombo* m_end;
    QSpinBox* m_timeout;
    QSpinBox* m_delay;
    QSpinBox* m_packetSize;
    QCheckBox* m_lookup;
    QCheckBox* m_preferV6 = nullptr;
    QSpinBox* m_parallel;
    CRangeProgress* m_progress;
    std::vector<CValueLabel*> m_figures;
    CResultList* m_list;
};
