// F9 "プレビュー": from the key to the painted window, and one redraw while the offsets are
// typed in "余白調整". Offscreen, in an empty working folder, on a scripted printer (A4, its
// resolution given per run: 600 x 600 and 360 x 180 dpi) so that no print server's answer
// time is measured. Run by hand: build/dev/app/preview_bench
#include "app/form_main.h"
#include "app/slip_preview.h"
#include "printer/fake_platform.h"
#include "printer/form_slip97yprn.h"
#include "printer/mv_printers.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"
#include "widgets/mv_num_edit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// An entry window started in a fresh folder on a one-printer fake, with a slip filled in.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TForm_Main> w;

    explicit Window(mvprn::Resolution dpi) {
        QFile sender(dir.filePath(QStringLiteral("my0.txt")));
        if (sender.open(QIODevice::WriteOnly))
            sender.write("\r\n\r\n\r\n\r\n\r\n");
        sender.close();
        QDir::setCurrent(dir.path());
        SetSharedMvPrinterPlatform(mvprn::FakePrinterPlatform::withOnePrinter(dpi));
        w = std::make_unique<TForm_Main>();
        w->show();
        w->Edit_Zip->setText(QStringLiteral("123-4567"));
        w->Edit_Add1->setText(QStringLiteral("東京都千代田区丸の内"));
        w->Edit_Custo1->setText(QStringLiteral("山田太郎"));
        QApplication::processEvents();
    }
    ~Window() {
        w.reset();
        ReleaseSharedMvPrinter();
    }
};

// F9 and the painted window; the window is the entry window's own, shown again each time.
void BM_PreviewOpen(benchmark::State& state) {
    Window run({int(state.range(0)), int(state.range(1))});
    mivo::TForm_Preview* preview = nullptr;
    for (auto _ : state) {
        run.w->SpeedButton_F9Click();
        preview = run.w->Form_Preview;
        preview->repaint(); // painted, not only scheduled
        state.PauseTiming();
        preview->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewOpen)
    ->Args({600, 600})
    ->Args({360, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first F9 of an entry window, whose preview window has never been shown.
void BM_PreviewFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Window>(mvprn::Resolution{600, 600});
        state.ResumeTiming();
        run->w->SpeedButton_F9Click();
        run->w->Form_Preview->repaint();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewFirstOpen)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// One offset typed in the open adjustment dialog: the preview draws the page anew.
void BM_PreviewFollowsOffset(benchmark::State& state) {
    Window run({int(state.range(0)), int(state.range(1))});
    run.w->SpeedButton_F9Click();
    run.w->Form_SLIP97YPrn->show();
    int top = 0;
    for (auto _ : state) {
        run.w->Form_SLIP97YPrn->MvNumEdit_TOP->setText(QString::number(++top % 100));
        run.w->Form_Preview->repaint();
    }
    run.w->Form_SLIP97YPrn->hide();
}
BENCHMARK(BM_PreviewFollowsOffset)
    ->Args({600, 600})
    ->Args({360, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on what it cannot do would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    mivo::registerFontSubstitutions();
    mivo::MessageBox::setScripted(true); // no box may wait for an answer
    {
        // The very first F9 of the process, fonts and all: once, as a user meets it.
        Window run({600, 600});
        QElapsedTimer clock;
        clock.start();
        run.w->SpeedButton_F9Click();
        run.w->Form_Preview->repaint();
        std::printf("First F9 of the process: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
