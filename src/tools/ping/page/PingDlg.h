#pragma once

#include <array>
#include <vector>

#include "framework/ToolPage.h"
#include "tools/ping/engine/PingEngine.h"

class CHistoryCombo;
class CResultList;
class CResponseGraph;
class CValueLabel;
class QCheckBox;
class QGroupBox;
class QSpinBox;

class CPingDlg final : public CToolPage {
    Q_OBJECT
public:
    enum Statistic { Max, Min, Avg, Lost, Loss };

    explicit CPingDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    QSpinBox* TimeoutBox() const { return m_timeout; }
    QSpinBox* DelayBox() const { return m_delay; }
    QSpinBox* PacketSizeBox() const { return m_packetSize; }
    QSpinBox* NumPingsBox() const { return m_numPings; }
    QCheckBox* EndlessBox() const { return m_endless; }
    QCheckBox* NameLookupBox() const { return m_nameLookup; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CValueLabel* StatisticBox(Statistic which) const { return m_statistics[which]; }
    CResponseGraph* Graph() const { return m_graph; }
    CResultList* ResultList() const { return m_list; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    void BuildForm();
    QGroupBox* BuildStatistics();
    void SetupGraph();
    void BindToolSettings();
    bool FieldsValid() const;
    lp::ping::Options CollectOptions(const std::string& host) const;
    // One request's row, graph step and figures, as the worker hands them over.
    struct Sample {
        lp::ListRow cells;
        bool replied = false;
        std::uint32_t timeMs = 0;
        lp::EchoStatisticsTexts texts;
        bool anyLost = false;
    };
    void ShowSamples(std::vector<Sample>&& samples);
    void ShowStatistics(const lp::EchoStatisticsTexts& texts, bool anyLost);
    void OnTimeoutChanged();

    CHistoryCombo* m_address;
    QSpinBox* m_timeout;
    QSpinBox* m_delay;
    QSpinBox* m_packetSize;
    QSpinBox* m_numPings;
    QCheckBox* m_endless;
    QCheckBox* m_nameLookup;
    QCheckBox* m_preferV6;
    CResponseGraph* m_graph;
    std::array<CValueLabel*, 5> m_statistics{};
    CResultList* m_list;
};
