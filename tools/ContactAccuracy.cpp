// The contacts' accuracy over a longer survey than the test plays: the simulator's XTF survey
// played through the console, each target's strongest highlight geo-referenced as a contact is,
// against the simulator's truth. Prints every target and the median and worst errors.
// Its h.sea column is the height the flat-seabed formula gives on the simulator's own seabed, relief
// included: what a finder that reads the shadow perfectly would report.
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_contact_accuracy [pings] [seed] [altitude] [swing]
//
// altitude and swing: the survey's flying height above the seabed and how far it wanders either
// side, metres (the simulator's own, 15.5 and 7, unless given).

#include "../tests/console/ContactAccuracy.h"
#include "PlaybackToolSupport.h"

#include "sim/Seafloor.h"
#include "sim/SurveyTrack.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pings = argc > 1 ? std::atoi(argv[1]) : 1200;
    const int seed = argc > 2 ? std::atoi(argv[2]) : 1;
    QTemporaryDir work;
    vesksim::SimulatedXtfOptions options;
    options.path = work.filePath(QStringLiteral("survey.xtf")).toStdString();
    options.targetsOut = work.filePath(QStringLiteral("truth.csv")).toStdString();
    options.pings = std::uint32_t(pings);
    options.seed = std::uint64_t(seed);
    if (argc > 3)
        options.altitude = std::atof(argv[3]);
    if (argc > 4)
        options.altitudeSwing = std::atof(argv[4]);
    std::string why;
    if (!vesksim::WriteSimulatedXtf(options, &why)) {
        std::fprintf(stderr, "no survey: %s\n", why.c_str());
        return 1;
    }
    playback_tool::PlaybackConsole session(work, 0);
    CVedAruDlg& console = session.Console();
    contact_accuracy::CLineRecorder recorder;
    console.Displays().AddSonarLineSink(&recorder);
    console.OpenPlaybackFile(0, QString::fromStdString(options.path), 10);
    ClickButton(console.GetDlgItem(IDC_RECORD));
    WaitFor([&] { return recorder.lines.size() >= std::size_t(pings) || !console.IsPlaying(); },
            pings * 100 + 5000);
    std::printf("%zu lines played, altitude %.1f +- %.1f m, range %.0f m\n", recorder.lines.size(),
                options.altitude, options.altitudeSwing, options.range);

    // VESK_DUMP=<id>: the target's surroundings as /tmp/target-<id>.png (lines down, range across).
    if (const char* dump = std::getenv("VESK_DUMP")) {
        for (const auto& target : contact_accuracy::ReadTruth(options.targetsOut)) {
            if (target.id != std::atoi(dump))
                continue;
            std::vector<const contact_accuracy::Line*> near;
            double across = 0;
            for (const auto& line : recorder.lines) {
                double along = 0, x = 0;
                if (!line.facts.nav)
                    continue;
                contact_accuracy::AlongAcross(*line.facts.nav, {target.latitude, target.longitude}, along, x);
                if (std::fabs(along) < 3) {
                    near.push_back(&line);
                    across = x;
                }
            }
            if (near.empty())
                break;
            const auto& f = near[0]->facts;
            const double alt = f.nav->altitude;
            const double slant = std::sqrt(across * across + alt * alt);
            const auto side = across > 0 ? geo::Side::Starboard : geo::Side::Port;
            const auto k0 = std::uint32_t((slant - 3) / f.SlantPerSample());
            const auto k1 = std::uint32_t((slant + 8) / f.SlantPerSample());
            QImage image(int(k1 - k0), int(near.size()), QImage::Format_Grayscale8);
            for (std::size_t i = 0; i < near.size(); ++i)
                for (std::uint32_t k = k0; k < k1; ++k)
                    image.scanLine(int(i))[k - k0] = contact_accuracy::SampleAt(*near[i], side, k);
            image.scaled(image.width() / 2, image.height() * 4)
                .save(QStringLiteral("/tmp/target-%1.png").arg(target.id));
            std::printf("dumped target %d: alt %.2f depth %.2f slant %.2f, %zu lines, %.4f m a sample\n",
                        target.id, alt, f.nav->depth, slant, near.size(), f.SlantPerSample());
        }
    }
    std::vector<double> errors, heights;
    double worst = 0, worstHeight = 0;
    int passed = 0, count = 0, heightsWithin = 0;
    const auto truth = contact_accuracy::ReadTruth(options.targetsOut);
    // The seabed below the vehicle where each target stands, from the simulator's own seafloor:
    // how far the flat seabed the console assumes is off there.
    vesksim::SurveyPlan plan;
    vesksim::ChooseSurveyArea(vesksim::CSeafloor(options.seed), plan);
    const vesksim::CSeafloor seafloor(options.seed, vesksim::MakeLandmarks(plan));
    double lat0 = 0, lon0 = 0, latN = 0, lonN = 0, latE = 0, lonE = 0;
    vesksim::LocalToGeographic(plan, 0, 0, lat0, lon0);
    vesksim::LocalToGeographic(plan, 1000, 0, latN, lonN);
    vesksim::LocalToGeographic(plan, 0, 1000, latE, lonE);
    std::printf("%4s %-8s %6s %6s %6s %5s %6s %6s %6s %6s %6s %6s %6s %7s %6s\n", "id", "kind", "length",
                "slant", "share", "alt", "alt.t", "offset", "error", "allow", "height", "top", "grazed",
                "h.err%", "h.sea");
    for (const auto& target : truth) {
        const auto r = contact_accuracy::MeasureTarget(recorder.lines, target);
        if (!r.measured)
            continue;
        const double north = (target.latitude / geo::kDegreesPerRadian - lat0) / (latN - lat0) * 1000;
        const double east = (target.longitude / geo::kDegreesPerRadian - lon0) / (lonE - lon0) * 1000;
        const auto& nav = *recorder.lines[r.line].facts.nav;
        // What the flat-seabed formula gives on the simulator's own seabed, its relief (ripples,
        // sand waves, rock) included: the line of sight from the sonar over the grazing point
        // followed to where it meets the seabed.
        double onSeabed = NAN;
        if (std::isfinite(r.grazed) && target.kind != "wreck") {
            const double vn = (nav.latitude / geo::kDegreesPerRadian - lat0) / (latN - lat0) * 1000;
            const double ve = (nav.longitude / geo::kDegreesPerRadian - lon0) / (lonE - lon0) * 1000;
            const double g = std::hypot(north - vn, east - ve);
            const double un = (north - vn) / g, ue = (east - ve) / g;
            const double rad = 0.5 * target.length;
            const double u = rad * std::sqrt(std::max(0.0, 1 - std::pow(r.grazed / target.height, 2)));
            const auto seabed = [&](double n, double e) {
                return seafloor.Depth(n, e) - seafloor.Surface(n, e, seafloor.KindAt(n, e), {}).height;
            };
            const double pd = seabed(north, east) - r.grazed - nav.depth; // below the sonar
            const double pg = g + u;
            for (double d = pg; d < pg + 40; d += 0.005) {
                const double below = pd * d / pg;
                if (below >= seabed(vn + un * d, ve + ue * d) - nav.depth) {
                    const double end = std::hypot(d, below), start = std::hypot(pg, pd);
                    onSeabed = nav.altitude * (end - start) / end;
                    break;
                }
            }
        }
        const bool counted =
            contact_accuracy::IsCompactAndAlone(r, truth) && r.rangeShare >= 0.1 && r.rangeShare <= 0.9;
        std::printf(
            "%4d %-8s %6.2f %6.2f %6.2f %5.2f %6.2f %6.2f %6.3f %6.2f %6.3f %6.3f %6.3f %7.1f %6.3f %s\n",
            target.id, target.kind.c_str(), target.length, r.slantRange, r.rangeShare, nav.altitude,
            seafloor.Depth(north, east) - nav.depth, r.highlightOffset, r.positionError, r.allowed, r.height,
            target.height, r.grazed, 100 * r.heightError, onSeabed, counted ? "counted" : "");
        if (!counted)
            continue;
        ++count;
        passed += r.positionError <= r.allowed;
        errors.push_back(r.positionError);
        worst = std::max(worst, r.positionError);
        if (std::isfinite(r.heightError)) {
            heights.push_back(std::fabs(r.heightError));
            worstHeight = std::max(worstHeight, std::fabs(r.heightError));
            heightsWithin += std::fabs(r.heightError) <= 0.2;
        }
    }
    std::printf("counted (compact, lone, within 10-90 %% of the range): %d, position within bounds: %d\n",
                count, passed);
    std::printf("position error: median %.3f m, worst %.3f m\n", contact_accuracy::Median(errors), worst);
    std::printf("height error (of the height the sound grazes): median %.1f %%, worst %.1f %%, %d of %zu "
                "within 20 %%\n",
                100 * contact_accuracy::Median(heights), 100 * worstHeight, heightsWithin, heights.size());
    console.EndConsole();
    return 0;
}
