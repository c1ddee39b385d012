// The detector against the simulator's truth over a long survey, per kind of seabed:
//
//     bench_detect_truth [minutes per seed, default 10] [seeds, default 1 2 3]
//
// Each seed is a survey of its own area, so that together they cross every seabed the
// simulator makes. Prints one table per seed and the figures of all seeds together.

#include "detect/TruthRun.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<std::uint64_t> seeds;
    for (int i = 2; i < argc; ++i) {
        seeds.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    if (seeds.empty()) {
        seeds = {1, 2, 3};
    }
    detect::TruthFigures all;
    for (std::uint64_t seed : seeds) {
        detect::TruthRunOptions o;
        o.seed = seed;
        o.seconds = minutes * 60;
        if (const char* sensitivity = std::getenv("VESK_DETECT_SENSITIVITY")) {
            o.detector.sensitivity = std::atof(sensitivity);
        }
        const detect::TruthFigures f = detect::RunTruth(o);
        std::printf("seed %llu, %.0f min\n\n%s\n", static_cast<unsigned long long>(seed), minutes,
                    detect::FormatTruth(f).c_str());
        if (std::getenv("VESK_DETECT_MISSED") != nullptr) {
            for (const auto& m : f.missed) {
                std::printf(
                    "missed %s %.2f m high on %s, slant %.1f m at %.1f m altitude, nearest proposal %.1f m\n",
                    m.kind.c_str(), m.height, m.seabed.c_str(), m.slant, m.altitude, m.nearest);
            }
        }
        if (all.seabeds.empty()) {
            all = f;
            all.medianError = -1; // the seeds' medians are in their own tables
            continue;
        }
        for (std::size_t k = 0; k < f.seabeds.size(); ++k) {
            for (auto [a, b] : {std::pair{&all.seabeds[k], &f.seabeds[k]}, std::pair{&all.total, &f.total}}) {
                if (k > 0 && a == &all.total) {
                    continue;
                }
                a->targets += b->targets;
                a->found += b->found;
                a->trueProposals += b->trueProposals;
                a->falseProposals += b->falseProposals;
                a->trackMetres[0] += b->trackMetres[0];
                a->trackMetres[1] += b->trackMetres[1];
                a->worstError = std::max(a->worstError, b->worstError);
                a->worstErrorShare = std::max(a->worstErrorShare, b->worstErrorShare);
            }
        }
        all.pings += f.pings;
        all.beneath += f.beneath;
        all.beneathFound += f.beneathFound;
        all.wrecks += f.wrecks;
        all.wreckProposals += f.wreckProposals;
        all.mostOnAWreck = std::max(all.mostOnAWreck, f.mostOnAWreck);
    }
    if (seeds.size() > 1) {
        std::printf("all seeds\n\n%s", detect::FormatTruth(all).c_str());
    }
    return 0;
}
