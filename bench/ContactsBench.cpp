// The contact list at 10,000 entries: what one more contact costs (the three files written
// again, atomically), on the console's thread when the writer thread takes the files, and what
// the Contacts window's table pays to show a screenful of rows.

#include "QtBenchmarks.h"
#include "contacts/ContactFiles.h"
#include "contacts/ContactStore.h"
#include "contacts/ContactTableModel.h"

#include <QTableView>
#include <QTemporaryDir>

namespace {

std::vector<Contact> ManyContacts(int count) {
    std::vector<Contact> entries;
    for (int i = 1; i <= count; ++i) {
        Contact c;
        c.number = i;
        c.time = 1714558500.0 + i;
        c.side = i % 2 ? geo::Side::Port : geo::Side::Starboard;
        c.position = geo::GeoPoint{59.9 + i * 1e-5, 10.7};
        c.slantRange = 40;
        c.groundRange = 38;
        c.source = ContactSource::HighFrequency;
        c.lineSerial = std::uint64_t(i) * 10;
        c.chip = contactfiles::ChipName(i);
        c.classification = "Boulder";
        c.note = "a boulder, \"round\", about a metre";
        entries.push_back(c);
    }
    return entries;
}

void BM_AddOneContactTo(benchmark::State& state) {
    QTemporaryDir dir;
    CContactList list;
    CContactStore store(list, dir.path().toStdString() + "/");
    store.SetFlushScheduler([](std::function<void()>) {}); // flushed below, by hand
    list.Reset(ManyContacts(int(state.range(0))));
    for (auto _ : state) {
        list.Add(ManyContacts(1).front());
        store.Flush();
    }
    state.counters["csv_kml_geojson_bytes"] =
        double(contactfiles::Csv(list.Entries()).size() + contactfiles::Kml(list.Entries()).size() +
               contactfiles::GeoJson(list.Entries()).size());
}
BENCHMARK(BM_AddOneContactTo)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the console's thread pays when the writer thread writes the files, as the console has it.
void BM_AddOneContactHandedToTheWriter(benchmark::State& state) {
    QTemporaryDir dir;
    CContactList list;
    CContactStore store(list, dir.path().toStdString() + "/");
    store.SetFlushScheduler([](std::function<void()>) {});
    store.SetBackgroundWriting(true);
    list.Reset(ManyContacts(int(state.range(0))));
    for (auto _ : state) {
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        list.Add(ManyContacts(1).front());
        store.Flush();
        state.SetIterationTime(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
    }
    store.FlushAndWait();
}
BENCHMARK(BM_AddOneContactHandedToTheWriter)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TablePaintWith(benchmark::State& state) {
    CContactList list;
    list.Reset(ManyContacts(int(state.range(0))));
    CContactTableModel model(list);
    QTableView view;
    view.setModel(&model);
    view.resize(900, 500);
    view.show();
    QImage target(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.scrollTo(model.index(int(state.iterations() * 37 % list.Count()), 0));
        view.render(&target);
    }
}
BENCHMARK(BM_TablePaintWith)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
