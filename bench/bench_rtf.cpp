// Reading rich text: a question's usual size, and a table far larger than any question holds,
// whose time and memory must grow in step with its cells.
#include "platform/richtext/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Every row repeats the row definition, with cell borders every 600 twips: 3 columns give
// \cellx600\cellx1200\cellx1800, and each cell holds text such as r0c2.
QByteArray table(int columns, int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    QByteArray definition = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        definition += "\\cellx" + QByteArray::number(c * 600);
    for (int r = 0; r < rows; ++r) {
        rtf += definition;
        for (int c = 0; c < columns; ++c)
            rtf += "\\intbl r" + QByteArray::number(r) + "c" + QByteArray::number(c) + "\\cell";
        rtf += "\\row";
    }
    return rtf + "}";
}

void question(benchmark::State& state)
{
    // The \' escapes are hex bytes read under code page 936; the paragraph is repeated 40 times to
    // reach a question's usual length.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 {\\b \\'b0\\'b2\\'c8\\'ab}" +
                           QByteArray("\\par \\'c9\\'fa\\'b2\\'fa text").repeated(40) + "}";
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(richtext::readRtf(rtf, &doc));
    }
}
BENCHMARK(question);

void bigTable(benchmark::State& state)
{
    const QByteArray rtf = table(64, int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(richtext::readRtf(rtf, &doc));
    }
    // Cells read per iteration, 64 times the rows: the 8000-row argument gives 512,000 cells.
    state.counters["cells"] = double(64 * state.range(0));
}
// Iterations(1) reads each table once, as the larger ones are slow.
BENCHMARK(bigTable)->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
