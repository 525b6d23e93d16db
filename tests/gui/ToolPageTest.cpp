// The pieces every page builds on: the target row's clear-history buttons, attached history boxes and the
// checks of a target at Go, on a page of the test's own.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "GuiEnvironment.h"
#include "controls/FlatButton.h"
#include "core/Messages.h"
#include "framework/ToolPage.h"
#include "settings/HistoryCombo.h"

namespace {

const QString kSection = QStringLiteral("Test");

class TestPage final : public CToolPage {
public:
    explicit TestPage(AppSettings& settings)
        : CToolPage(QStringLiteral("Test"), settings),
          first(new CHistoryCombo(Form())),
          second(new CHistoryCombo(Form())) {
        BuildTargetRows({{QStringLiteral("First:"), first}, {QStringLiteral("Second:"), second}});
        AttachHistory(first, kSection, QStringLiteral("F"), {"seed.example"});
        AttachHistory(second, kSection, QStringLiteral("S"));
    }
    void GetReport(std::string&) const override {}
    using CToolPage::kTypedServer;
    using CToolPage::TakeTarget;
    using CToolPage::TargetCheck;

    CHistoryCombo* first;
    CHistoryCombo* second;

protected:
    void OnGo() override {}
    void OnClear() override {}
    void SetInputsEnabled(bool) override {}
};

std::vector<CFlatButton*> ClearHistoryButtons(const CToolPage& page) {
    std::vector<CFlatButton*> buttons;
    for (CFlatButton* button : page.findChildren<CFlatButton*>()) {
        if (button->accessibleName() == QStringLiteral("Clear the history")) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

TEST(ToolPage, HistoryBoxesAreSeededStoredAndClearedEachByItsOwnButton) {
    lp::test::PageSettings settings;
    {
        TestPage page(settings.Get());
        EXPECT_EQ(page.first->Entries(), QStringList{QStringLiteral("seed.example")});
        EXPECT_EQ(page.first->currentText(), QStringLiteral("seed.example"));
        page.first->AddToHistory(QStringLiteral("one.example"));
        page.second->AddToHistory(QStringLiteral("two.example"));
        page.SaveSettings();
    }
    TestPage page(settings.Get());
    EXPECT_EQ(page.first->Entries(),
              (QStringList{QStringLiteral("one.example"), QStringLiteral("seed.example")}));
    EXPECT_EQ(page.second->Entries(), QStringList{QStringLiteral("two.example")});

    const std::vector<CFlatButton*> buttons = ClearHistoryButtons(page);
    ASSERT_EQ(buttons.size(), 2u);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(page.second->Entries().isEmpty());
    EXPECT_EQ(page.first->count(), 2);
}

using Check = TestPage::TargetCheck;

struct TargetCase {
    const char* name;
    Check check;
    const char* typed;
    std::optional<std::string> target;
    const char* warning;  // null: none shown
    QStringList history;  // the box's entries afterwards
};

class TakeTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TakeTargetTest, WarnsReducesAndKeepsHistoryAsTheCheckSays) {
    lp::test::PageSettings settings;
    TestPage page(settings.Get());
    page.resize(500, 200);
    page.show();
    const TargetCase& c = GetParam();
    page.second->setEditText(QString::fromUtf8(c.typed));
    EXPECT_EQ(page.TakeTarget(page.second, c.check), c.target);
    EXPECT_EQ(lp::test::BalloonTitles(),
              c.warning != nullptr ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
    EXPECT_EQ(page.second->Entries(), c.history);
}

// The check of the Time and Daytime server boxes.
const Check kTyped = TestPage::kTypedServer;
const Check kEmptyOnly{.emptyWarning = lp::msg::kTargetRequired};
const Check kHost{.blankWarning = lp::msg::kAddressInvalid, .noHostWarning = lp::msg::kAddressRequired};
const Check kTrimmed{.emptyWarning = "Server required", .blankWarning = "Server invalid", .reduce = false};

INSTANTIATE_TEST_SUITE_P(
    Table, TakeTargetTest,
    testing::Values(
        TargetCase{"BlanksCountAsEmpty", kTyped, " \t", std::nullopt, lp::msg::kTargetRequired, {}},
        TargetCase{"TypedTextIsKeptEvenWithoutHost", kTyped, " user@ ", std::nullopt, nullptr, {"user@"}},
        TargetCase{"TypedUrlIsKeptAndItsHostTaken",
                   kTyped,
                   "http://h.example/x",
                   "h.example",
                   nullptr,
                   {"http://h.example/x"}},
        TargetCase{"EmptyWarns", kEmptyOnly, "", std::nullopt, lp::msg::kTargetRequired, {}},
        TargetCase{"BlanksEndSilently", kEmptyOnly, "  ", std::nullopt, nullptr, {}},
        TargetCase{"TheHostIsKept", kEmptyOnly, " a@h.example ", "h.example", nullptr, {"h.example"}},
        TargetCase{"BlanksAreInvalid", kHost, "  ", std::nullopt, lp::msg::kAddressInvalid, {}},
        TargetCase{"NoHostIsRequired", kHost, "user@", std::nullopt, lp::msg::kAddressRequired, {}},
        TargetCase{"EmptyAndBlankDiffer", kTrimmed, "", std::nullopt, "Server required", {}},
        TargetCase{"BlankServer", kTrimmed, " ", std::nullopt, "Server invalid", {}},
        TargetCase{"OnlyTrimmed", kTrimmed, " a@ns.example ", "a@ns.example", nullptr, {"a@ns.example"}}),
    [](const testing::TestParamInfo<TargetCase>& tested) { return std::string(tested.param.name); });

TEST(ToolPage, ATargetGivenBesideTheBoxIsCheckedAndKeptInThatBox) {
    lp::test::PageSettings settings;
    TestPage page(settings.Get());
    EXPECT_EQ(page.TakeTarget(page.second, kHost, QStringLiteral(" 192.0.2.1 ")), "192.0.2.1");
    EXPECT_EQ(page.second->Entries(), QStringList{QStringLiteral("192.0.2.1")});
    EXPECT_EQ(page.second->currentText(), QStringLiteral("192.0.2.1"));
}

}  // namespace
