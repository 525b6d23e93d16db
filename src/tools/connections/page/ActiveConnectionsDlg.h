#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ListToText.h"

#include "framework/ToolPage.h"

class CResultList;
class QCheckBox;
class QRadioButton;
class QTimeEdit;

class CActiveConnectionsDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CActiveConnectionsDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;
    void SaveSettings() override;

    QCheckBox* RefreshBox() const { return m_refresh; }
    QTimeEdit* IntervalField() const { return m_interval; }
    QCheckBox* ClearPollBox() const { return m_clearPoll; }
    QRadioButton* ProtocolButton(int proto) const;
    CResultList* List() const { return m_list; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    void BuildLayout();
    // Rows from the worker in order; an empty entry clears the list between polls.
    void ShowRows(const std::vector<std::optional<lp::ListRow>>& batch);
    // "RetryTime" in seconds from the time field, and back.
    int IntervalSeconds() const;
    void SetIntervalSeconds(int seconds);

    QCheckBox* m_refresh;
    QTimeEdit* m_interval;
    QCheckBox* m_clearPoll;
    QRadioButton* m_both;
    QRadioButton* m_tcp;
    QRadioButton* m_udp;
    CResultList* m_list;
};
