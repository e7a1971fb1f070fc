/*
 * Turns the figures gathered for each level into one line of text per level and one for the whole
 * run. Both lines share the helpers for coins and frame costs, so their wording stays the same.
 * Costs are held in seconds and become milliseconds only when printed, and a level or run without
 * frames prints zeros.
 */
#include "autoplay/LevelReport.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace game {

namespace {

std::string frameCostText(double meanSeconds, double medianSeconds, double worstSeconds) {
    char text[128];
    std::snprintf(text, sizeof text, "game logic per frame %.3f ms mean, %.3f ms median, %.3f ms worst",
                  meanSeconds * 1e3, medianSeconds * 1e3, worstSeconds * 1e3);
    return text;
}

// The middle value (the upper one of an even count); 0 for none.
double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    auto middle = values.begin() + static_cast<long>(values.size() / 2);
    // Only partly sorts, which is enough to put the right value in the middle: 1, 2, 3, 4 gives 3.
    // It shuffles the vector, so the parameter is a copy and the report's frame costs keep their
    // order.
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::string coinsText(int coins, int atStart) {
    char text[48];
    // The plus flag prints the sign of a gain too: 55 coins at the start and 40 now read "coins 40
    // (-15)".
    std::snprintf(text, sizeof text, "coins %d (%+d)", coins, coins - atStart);
    return text;
}

}  // namespace

const char* outcomeName(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::Won:
            return "won";
        case LevelOutcome::Failed:
            return "failed";
        case LevelOutcome::Stuck:
            break;
    }
    return "stuck";
}

double LevelReport::meanFrameCost() const {
    if (frameCosts.empty())
        return 0.0;
    // The start value must be 0.0, because accumulate sums in its type and an integer 0 would cut
    // every cost down to 0.
    return std::accumulate(frameCosts.begin(), frameCosts.end(), 0.0) /
           static_cast<double>(frameCosts.size());
}

double LevelReport::medianFrameCost() const {
    return medianOf(frameCosts);
}

double LevelReport::worstFrameCost() const {
    return frameCosts.empty() ? 0.0 : *std::max_element(frameCosts.begin(), frameCosts.end());
}

std::string levelLine(const LevelReport& report) {
    char head[96];
    std::snprintf(head, sizeof head, "level %d: %s in %.2f s, ", report.level, outcomeName(report.outcome),
                  report.seconds);
    return head + coinsText(report.coins, report.coinsAtStart) + ", blocks broken " +
           std::to_string(report.blocksBroken) + ", " +
           frameCostText(report.meanFrameCost(), report.medianFrameCost(), report.worstFrameCost());
}

std::string totalsLine(const std::vector<LevelReport>& reports) {
    int won = 0;
    int failed = 0;
    int blocksBroken = 0;
    double seconds = 0.0;
    double frameSeconds = 0.0;
    double worst = 0.0;
    size_t frames = 0;
    std::vector<double> everyFrame;
    for (const LevelReport& r : reports) {
        // Stuck levels are in the printed number of levels but in neither count, so won and failed
        // need not add up to it.
        won += r.outcome == LevelOutcome::Won;
        failed += r.outcome == LevelOutcome::Failed;
        seconds += r.seconds;
        blocksBroken += r.blocksBroken;
        // Mean times count gives back the level's sum, so long levels weigh more: 100 frames at 1
        // ms and 300 at 2 ms average 1.75 ms, not 1.5.
        frameSeconds += r.meanFrameCost() * static_cast<double>(r.frameCosts.size());
        frames += r.frameCosts.size();
        everyFrame.insert(everyFrame.end(), r.frameCosts.begin(), r.frameCosts.end());
        worst = std::max(worst, r.worstFrameCost());
    }
    // Taken from the first and last report, so the reports must be in the order played.
    int coinsAtStart = reports.empty() ? 0 : reports.front().coinsAtStart;
    int coins = reports.empty() ? 0 : reports.back().coins;
    char head[128];
    std::snprintf(head, sizeof head, "autoplay: %zu levels (%d won, %d failed), %.2f s, ", reports.size(),
                  won, failed, seconds);
    return head + coinsText(coins, coinsAtStart) + ", blocks broken " + std::to_string(blocksBroken) + ", " +
           frameCostText(frames ? frameSeconds / static_cast<double>(frames) : 0.0,
                         medianOf(std::move(everyFrame)), worst);
}

}  // namespace game
