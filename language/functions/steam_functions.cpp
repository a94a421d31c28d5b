/*
 * Computes saturated steam properties from polynomial and exponential fits and offers them as six
 * functions that share one class. A table row tells each instance which input it takes and which
 * result it returns. SteamProperties does the work in two steps: it completes the pressure and
 * temperature pair from the given one, then derives liquid and vapour values from that pair and
 * mixes them by quality. All four results are computed on each call, and the instance picks one.
 */
#include "language/functions/steam_functions.h"

#include <cmath>

namespace tarvik {

namespace {

// The logarithm of the saturation pressure as a polynomial of the scaled
// temperature t = (T - 368.6) / 1000.
double LogSaturationPressure(double t)
{
    return ((((((98.2102 * t - 52.2445) * t + 33.1383) * t - 29.1425) * t + 23.5632) * t - 16.451) * t + 12.3504) *
               t +
           5.13738;
}

// The lower pressure limit keeps the logarithm finite and the later divisions by pressure away
// from zero.
constexpr float MinPressure = 0.088f;
constexpr float MaxPressure = 3203.6f;
constexpr float MinTemperature = 32.02f;
constexpr float MaxTemperature = 705.44f;

enum class SteamResult { Pressure, Temperature, Volume, Enthalpy };

struct SteamCall {
    const char* prototype;
    const char* firstParameter;
    const char* help;
    SteamGiven given;
    SteamResult result;
};

class SteamFunction final : public Function {
public:
    explicit SteamFunction(const SteamCall& call) : call_(call)
    {
        SetName(call.prototype, 0);
        parameters.AddBound(call.firstParameter, &given_);
        parameters.AddBound("quality", &quality_);
    }
    float Evaluate() override
    {
        // One bound field serves as pressure or temperature. The other input is passed as 0, which
        // SteamProperties ignores because it reads only the one named by its first argument.
        bool byPressure = call_.given == SteamGiven::Pressure;
        SteamState state = SteamProperties(call_.given, byPressure ? given_ : 0.0f, quality_,
                                           byPressure ? 0.0f : given_);
        switch (call_.result) {
        case SteamResult::Pressure: return state.pressure;
        case SteamResult::Temperature: return state.temperature;
        case SteamResult::Volume: return state.volume;
        case SteamResult::Enthalpy: return state.enthalpy;
        }
        return 0.0f;
    }
    std::string GetHelpText() const override
    {
        return std::string("Internally defined.\n") + call_.help + "\n\nquality = 1.0 is dry steam";
    }
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override
    {
        return std::make_unique<SteamFunction>(call_);
    }

private:
    SteamCall call_;
    float given_ = 0.0f;
    float quality_ = 0.0f;
};

// In registry order (rows 129 to 134).
const SteamCall steamCalls[] = {
    {"_SteamTemperatureFromPressure(pressure,quality)", "pressure",
     "Returns the steam temperature, given the pressure and quality.", SteamGiven::Pressure, SteamResult::Temperature},
    {"_SteamVolumeFromPressure(pressure,quality)", "pressure",
     "Returns the steam volume, given the pressure and quality.", SteamGiven::Pressure, SteamResult::Volume},
    {"_SteamEnthalpyFromPressure(pressure,quality)", "pressure",
     "Returns the steam enthalpy, given the pressure and quality.", SteamGiven::Pressure, SteamResult::Enthalpy},
    {"_SteamPressureFromTemperature(temperature,quality)", "temperature",
     "Returns the steam pressure, given the temperature and quality.", SteamGiven::Temperature,
     SteamResult::Pressure},
    {"_SteamVolumeFromTemperature(temperature,quality)", "temperature",
     "Returns the steam volume, given the temperature and quality.", SteamGiven::Temperature, SteamResult::Volume},
    {"_SteamEnthalpyFromTemperature(temperature,quality)", "temperature",
     "Returns the steam enthalpy, given the temperature and quality.", SteamGiven::Temperature,
     SteamResult::Enthalpy},
};

} // namespace

SteamState SteamProperties(SteamGiven given, float pressure, float quality, float temperature)
{
    float P;
    float T;
    if (given == SteamGiven::Pressure) {
        // NaN stays NaN through the clamps; the results are then NaN as well.
        P = pressure < MinPressure ? MinPressure : (pressure > MaxPressure ? MaxPressure : pressure);
        double L = std::log(static_cast<double>(P));
        // A closed formula gives the starting temperature. For a pressure of about 170.27 the
        // logarithm is 5.13738 and T0 about 369.85; the step below lowers it to about 368.6, where
        // the polynomial has exactly that logarithm.
        double T0 = 7478.91 / (14.8031 - L) - 403.902;
        double t = (T0 - 368.6) * 0.001;
        // One Newton step on the pressure polynomial, with its derivative.
        float k = static_cast<float>(
            0.001 *
            ((((((687.4714 * t - 313.467) * t + 165.6915) * t - 116.57) * t + 70.6896) * t - 32.902) * t + 12.3504));
        T = static_cast<float>(T0 + (L - LogSaturationPressure(t)) / k);
        // The step can land slightly above the limit, and a larger excess would make d negative
        // and its fractional power NaN.
        if (T > MaxTemperature)
            T = MaxTemperature;
    } else {
        T = temperature < MinTemperature ? MinTemperature : (temperature > MaxTemperature ? MaxTemperature : temperature);
        double t = (static_cast<double>(T) - 368.6) * 0.001;
        P = static_cast<float>(std::exp(LogSaturationPressure(t)));
    }

    const double p = P;
    float TR = static_cast<float>(static_cast<double>(T) + 459.67);
    float a = static_cast<float>(p * 0.1850481125092524);
    // The added 0.001 keeps d above zero when T is at its upper limit.
    float d = static_cast<float>(705.44 - static_cast<double>(T) + 0.001);
    double y = 0.1 * std::pow(static_cast<double>(d), 0.42682);
    float vf = static_cast<float>(1.0 / ((((27.4186 - 8.98306 * y) * y - 30.4543) * y + 42.1141) * y + 19.615));
    double scaledVolume = 1930.55 * static_cast<double>(vf);
    float c = static_cast<float>(-p / (scaledVolume * scaledVolume));
    float m = static_cast<float>(static_cast<double>(vf) * a);
    float q = static_cast<float>((static_cast<double>(c) + 8.00238) * m);
    float hf = static_cast<float>((static_cast<double>(T) - 77.0) + q);
    double s = static_cast<double>(TR) * 0.001;
    float h0 = static_cast<float>((((17.3056 - 2.50049 * s) * s + 2.42031) * s + 427.823) * s + 817.728);
    float B = static_cast<float>(1000.0 / TR);
    // Stays positive over the clamped range: at the highest pressure, 3203.6, it is still about
    // 0.554.
    float divisor = static_cast<float>(1.0 - p * 0.0001390793503325387);
    float r = static_cast<float>((-static_cast<double>(a) * 0.20013) / divisor);
    float u = static_cast<float>(-static_cast<double>(a) *
                                 std::exp(p * 0.0031526845108609983 + 39.9775 * static_cast<double>(vf) - 13.7257));
    double b = B;
    // h0 depends on temperature alone. The terms added to it all carry the factor a, which is
    // proportional to pressure, so hg approaches h0 as the pressure falls.
    float hg = static_cast<float>(static_cast<double>(h0) -
                                  a * ((((0.83819 * b - 2.03563) * b + 2.65794) * b - 1.26938) * b + 0.22062) + u + r);

    SteamState state;
    state.pressure = P;
    state.temperature = T;
    // Quality 0 gives the liquid value and 1 the vapour value. At 32.02 degrees hf is about
    // -44.98, and the constant brings the liquid enthalpy to about 0.06.
    state.enthalpy = static_cast<float>((static_cast<double>(hg) - hf) * quality + hf + 45.035);
    // Despite its name this is h0 minus hg, not the difference between vapour and liquid; it
    // serves only as the correction to the vapour volume below.
    double latent = static_cast<double>(h0) - hg;
    double w = latent * 0.00040971852337444176;
    double vg = static_cast<double>(TR) * 0.59568 / p - (0.24273 - w * w) * latent / a;
    state.volume = static_cast<float>((vg - vf) * quality + vf);
    return state;
}

void AddSteamBuiltIns(std::vector<BuiltInEntry>& entries)
{
    int32_t row = 129;
    for (const SteamCall& call : steamCalls) {
        // The captured reference names an element of the static table, not a loop copy, so it
        // remains valid when the factory is called later.
        entries.push_back({row++, [&call](ProcedureContext&) { return std::make_unique<SteamFunction>(call); }});
    }
}

} // namespace tarvik
