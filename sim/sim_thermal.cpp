/*
 * Moves each channel's oven forward to the caller's clock and turns the result into register
 * values. ThermalInit has to come first: it sets the ovens to room temperature and seeds the
 * noise. ThermalAdvance then alternates ControlOutput, which reads the parameter registers, with
 * an exponential step of the temperature, and finally writes its readings into the same register
 * file. The controller works on the corrected value from Shown, so a span or offset change also
 * shifts the heating.
 */
#include "sim/sim_thermal.h"

#include <algorithm>
#include <cmath>

#include "sim/sim_inputs.h"
#include "sim/zkl_sim.h"

namespace zklsim {

namespace {

constexpr double kGain = 400.0;    // deg C above room at 100 % output
constexpr double kTau = 120.0;     // oven time constant, seconds
constexpr double kStep = 0.25;     // longest integration step, seconds
constexpr int kMaxSteps = 20000;   // beyond this the steps grow (the update stays exact)
constexpr double kPvNoise = 0.03;  // deg C, standard deviation
constexpr double kTrNoise = 0.03;

// Registers carry two's complement values: 0xFFF6 becomes -10.
int16_t Signed(uint16_t v) {
    return static_cast<int16_t>(v);
}

double Pow10(int dp) {
    return dp == 1 ? 10.0 : dp == 2 ? 100.0 : dp == 3 ? 1000.0 : 1.0;
}

int Decimals(const RegisterFile& r, int ch) {
    const int dp = r[ParamReg(ch, kDP)];
    return dp >= 1 && dp <= 3 ? dp : 0;
}

// What the channel shows for a true temperature: span and offset corrections applied.
double Shown(const RegisterFile& r, int ch, double temp) {
    const int dp = Decimals(r, ch);
    const double span = r[ParamReg(ch, kPVSE)] / 10000.0;
    // PVSE 10000 is a span of 1. With DP 1 and PVOF 0xFFF6, a true 100.0 shows as 100.0 - 1.0 =
    // 99.0.
    return temp * span + Signed(r[ParamReg(ch, kPVOF)]) / Pow10(dp);
}

// The controller: RUN 0 tracks SV with a proportional band around the holding output, RUN 4
// holds the output at HOP (the output test), any other RUN stops the output.
double ControlOutput(const RegisterFile& r, int ch, double temp) {
    const int run = r[ParamReg(ch, kRUN)];
    double out = 0.0;
    if (run == 4) {
        out = Signed(r[ParamReg(ch, kHOP)]) / 10.0;
    } else if (run == 0) {
        const int dp = Decimals(r, ch);
        const double sv = Signed(r[ParamReg(ch, kSV)]) / Pow10(dp);
        const double err = sv - Shown(r, ch, temp);
        const double band = Signed(r[ParamReg(ch, kPB)]) / 10.0;
        // The output whose steady temperature is SV: for 225 deg C, (225 - 25) / 400 * 100 = 50 %.
        // With it the proportional term needs no lasting error to hold the oven there.
        const double hold = (sv - kRoomTemp) / kGain * 100.0;
        // The band is the error worth 100 % output: PB 100 is 10.0 deg, so an error of 2 adds 20
        // %. A band of zero or below switches fully on or off and avoids the division.
        out = band > 0 ? hold + 100.0 * err / band : (err > 0 ? 100.0 : 0.0);
        const double low = Signed(r[ParamReg(ch, kOPLL)]) / 10.0;
        const double high = Signed(r[ParamReg(ch, kOPHL)]) / 10.0;
        // std::clamp requires low <= high; with the limits crossed, the low one wins.
        out = std::clamp(out, low, std::max(low, high));
    }
    return std::clamp(out, 0.0, 100.0);
}

uint16_t Saturate(double v, int low, int high) {
    const long n = std::lround(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
    return static_cast<uint16_t>(static_cast<int16_t>(n));
}

}  // namespace

void ThermalInit(Thermal* model, unsigned seed) {
    for (int i = 0; i < kChannels; ++i) {
        model->temp[i] = kRoomTemp;
        model->output[i] = 0.0;
    }
    model->started = false;
    model->last = 0.0;
    model->rng.seed(seed);
}

void ThermalAdvance(Thermal* model, RegisterFile* regs, double now, bool quiet) {
    RegisterFile& r = *regs;
    // On the first call, or when the clock has gone back, the origin moves to now. The span is
    // then 0 and the temperatures stay put, but the registers are still written.
    if (!model->started || now < model->last) {
        model->started = true;
        model->last = now;
    }
    const double span = now - model->last;
    // A span of 1 s gives 4 steps of 0.25 s; 10000 s would need 40000, so it takes 20000 steps of
    // 0.5 s. At least one step keeps the division below valid.
    const int steps = std::clamp(static_cast<int>(std::ceil(span / kStep)), 1, kMaxSteps);
    const double h = span / steps;
    for (int ch = 1; ch <= kChannels; ++ch) {
        double& temp = model->temp[ch - 1];
        double& out = model->output[ch - 1];
        for (int i = 0; i < steps && h > 0; ++i) {
            out = ControlOutput(r, ch, temp);
            const double target = kRoomTemp + kGain * out / 100.0;
            // The exact solution for an output held constant over h, so a long step cannot
            // overshoot the target.
            temp = target + (temp - target) * std::exp(-h / kTau);
        }
        // Brings the output in line with the final temperature and the present registers, even
        // when no time has passed.
        out = ControlOutput(r, ch, temp);
    }
    model->last = now;

    std::normal_distribution<double> normal(0.0, 1.0);
    auto noise = [&](std::mt19937& rng) { return quiet ? 0.0 : normal(rng); };
    uint16_t status = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const double temp = model->temp[ch - 1];
        const double out = model->output[ch - 1];
        const double pv = Shown(r, ch, temp + kPvNoise * noise(model->rng));
        r[PvReg(ch)] = Saturate(pv * Pow10(Decimals(r, ch)), -32768, 32766);  // 32767 = open
        r[AuxReg(ch)] = static_cast<uint16_t>(std::lround(out * 10.0));
        const int type = r[ParamReg(ch, kTYPE)];
        r[AdReg(ch)] =
            Saturate(AdCountFor(type, OvenSignal(type, temp)) + noise(model->rng), -32768, 32766);
        // A time-proportioned relay: on for out % of each output cycle.
        const double cycle = std::max<int>(1, r[ParamReg(ch, kOPCT)]);
        // With OPCT 20 and 25 % output the bit is set for the first 5 s of every 20. The minimum
        // cycle of 1 keeps fmod away from a zero divisor.
        if (std::fmod(now, cycle) < out / 100.0 * cycle)
            status |= static_cast<uint16_t>(1 << (ch - 1));
    }
    r[kRegStatus] = status;
    const double tr = (kRoomTemp + kTrNoise * noise(model->rng)) * 10.0 + Signed(r[kRegTrOffset]);
    r[kRegTr] = static_cast<uint16_t>(std::lround(std::clamp(tr, 0.0, 65535.0)));
}

}  // namespace zklsim
