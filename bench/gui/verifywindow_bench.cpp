// The verification window at 100,000 check lines, a fifth of them problems,
// on Qt's offscreen platform with the table shown: switching to the problems
// with the model's row vector against a sort-filter proxy over the same
// model, copying every line, and the window's own cost while the results of a
// whole check arrive (the worker's reading left out).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <memory>
#include <string>

#include "core/check/checkplan.h"
#include "core/engine/hashrecords.h"
#include "core/settings/settings.h"
#include "gui/verify/formverify.h"
#include "gui/verify/verifymodel.h"

using namespace dorvane;

namespace {

constexpr int kLines = 100000;
const std::string kGood = "900150983cd24fb0d6963f7d28e17f72";
const std::string kBad = "4911e516e5aa21d327512e0c8b197616";

std::unique_ptr<TCheckPlan> newPlan() {
    std::string text;
    text.reserve(size_t(kLines) * 64);
    for (int i = 0; i < kLines; ++i)
        text += kGood + "  photos/2018/IMG_" + std::to_string(i) + ".JPG\n";
    auto plan = std::make_unique<TCheckPlan>();
    plan->Add(ParseCheckFile(text, "/nonexistent/dorvane-bench/SUMS.md5"));
    return plan;
}

// Every tenth file missing, every tenth changed, the rest matching.
void settle(TCheckPlan& plan, size_t item) {
    static const THashList good = [] {
        THashList list;
        list.SetValue(htMD5, kGood);
        return list;
    }();
    static const THashList bad = [] {
        THashList list;
        list.SetValue(htMD5, kBad);
        return list;
    }();
    if (item % 10 == 3)
        plan.SetMissing(item);
    else
        plan.SetHashes(item, item % 10 == 7 ? bad : good);
}

std::unique_ptr<TCheckPlan> settledPlan() {
    auto plan = newPlan();
    for (size_t item = 0; item < plan->Items().size(); ++item)
        settle(*plan, item);
    return plan;
}

// Problems only through the proxy: the alternative to the model's own vector of rows.
class TProblemsProxy : public QSortFilterProxyModel {
public:
    void setOn(bool on) {
        m_on = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        if (!m_on)
            return true;
        auto* model = static_cast<const TVerifyModel*>(sourceModel());
        return IsCheckProblem(model->Plan()->Outcome(model->EntryOfRow(row)).Status);
    }

private:
    bool m_on = false;
};

void BM_ProblemsOnly_RowVector(benchmark::State& state) {
    const auto plan = settledPlan();
    TVerifyModel model;
    model.SetPlan(plan.get());
    QTableView view;
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        model.SetProblemsOnly(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
        model.SetProblemsOnly(false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ProblemsOnly_RowVector)->Unit(benchmark::kMillisecond);

void BM_ProblemsOnly_SortFilterProxy(benchmark::State& state) {
    const auto plan = settledPlan();
    TVerifyModel model;
    model.SetPlan(plan.get());
    TProblemsProxy proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.show();
    for (auto _ : state) {
        proxy.setOn(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(proxy.rowCount());
        proxy.setOn(false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ProblemsOnly_SortFilterProxy)->Unit(benchmark::kMillisecond);

// Ctrl+A, Ctrl+C: every row selected, copied as NAME: RESULT lines.
void BM_CopyEveryLine(benchmark::State& state) {
    const auto plan = settledPlan();
    TFormVerify form;
    form.BeginCheck(plan.get());
    form.CheckFinished();
    form.show();
    auto* view = form.findChild<QTableView*>("ListView");
    view->selectAll();
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(form.ExportText());
}
BENCHMARK(BM_CopyEveryLine)->Unit(benchmark::kMillisecond);

// A whole check's results reaching the shown window, flushed every 1,000 results as its timer
// would at 30,000 small files a second; range(0) = 1 with only the problems shown.
void BM_ResultsOfAWholeCheck(benchmark::State& state) {
    TFormVerify form;
    form.show();
    if (state.range(0))
        form.findChild<QCheckBox*>("CB_ProblemsOnly")->setChecked(true);
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = newPlan();
        state.ResumeTiming();
        form.BeginCheck(plan.get());
        for (size_t item = 0; item < plan->Items().size(); ++item) {
            form.SetCurrentItem(item);
            settle(*plan, item);
            form.ItemChecked(item);
            if (item % 1000 == 999) {
                form.FlushRows();
                QApplication::processEvents();
            }
        }
        form.CheckFinished();
        QApplication::processEvents();
        state.PauseTiming();
        form.BeginCheck(nullptr);
        plan.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResultsOfAWholeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    Settings().Reset();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
