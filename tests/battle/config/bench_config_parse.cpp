// The parser's speed on generated definition files. The files are written
// once, deterministically, to a temporary folder; only LoadFile is timed.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "battle/simulation/config/ConfigLanguage.h"

namespace {

// Measures how fast ConfigClass::LoadFile reads two kinds of generated text: many small classes
// with mixed values, and a few very long lists. Each generator returns the whole text as one
// string, which is written to a temporary file before timing starts. The benchmark then loads that
// file into a new tree in every iteration and frees the tree while the clock is stopped. The text
// depends on loop counters alone, so runs can be compared.
const char* const kPhysicsKeys[] = {
    "Vehiculo", "Masa", "MaxVel", "VelCrucero", "Rozamiento", "TiempoRecarga", "TiempoDisparo",
    "TiempoRecargaCambio", "TiempoRecargaMetralla", "TiempoRecargaMachineGun", "Distvista1", "Distvista2",
    "Distvista3", "Distvista4", "ErrorDisparoMin", "ErrorDisparoMax", "AtacaMetralleta", "AccelPotencia",
    "FrenoPotencia", "Potencia", "PotenciaBack", "PotenciaPerdidaGiro", "MaxPotenciaPerdidaGiro",
    "VelocidadRotacion", "MaxPorcentajeRotacion", "PerdidaPorcentajeRotacion", "MaximaPerdidaPorcentajeRotacion",
    "AccelRotacionParado", "AccelRotacion", "FrenoRotacion", "AccRotacionInstantanea", "VelRotInstantanea",
    "VelocidadTorreta", "VelocidadCanyon", "Canyon_minelevation", "Canyon_maxelevation", "Canyon_maxrotation",
    "Canyon_intrusion", "Canyon_intrusionvel", "MachineGun_minelevation", "MachineGun_maxelevation",
    "MachineGun_maxrotation", "MachineGun_intrusion", "MachineGun_intrusionvel", "Metralla_intrusion",
    "Metralla_intrusionvel", "FuerzaRepulsion", "RozamientoRepulsion", "maxSuspDetras", "maxSuspDelante",
    "maxSuspLateral", "velSuspLat", "velSuspFron", "AccSuspLat", "AccSuspFron", "rebSuspLateral", "rebSuspFrontal",
    "rebSuspSensposLat", "rebSuspSensvelLat", "rebSuspSensposFron", "rebSuspSensvelFron", "accSuspFuerza",
    "giroSuspFuerza", "pendSuspFuerzaFrontal", "pendSuspFuerzaLateral", "SuspDisparo", "SuspDisparoLateral",
    "VelDisparoAP", "VelDisparoHE", "VelDisparoPH", "VelDisparoHVAP", "DanyoAP", "DanyoAPSoldado", "DanyoGranada",
    "decrementoAP", "DanyoHE", "DanyoPH", "DanyoAvion", "PorcentajePH", "DanyoHVAP", "decrementoHVAP",
    "DanyoMachinegun", "DanyoColision", "UmbralColision", "Radio_Expansiva_AP", "Radio_Expansiva_HE",
    "Radio_Expansiva_PH", "Radio_Expansiva_HVAP", "Radio_Expansiva_Machinegun", "Radio_Expansiva_Avion",
    "Radio_Expansiva_Granada", "ArmaduraBaseFrontal", "ArmaduraBaseTras", "ArmaduraBaseLateral",
    "ArmaduraBaseSuperior", "ArmaduraTorretaFrontal", "ArmaduraTorretaTras", "ArmaduraTorretaLateral",
    "ArmaduraTorretaSuperior", "InclinacionCaida", "MaximaPendiente",
};
// Adding or dropping a key changes the amount of text and with it the results, so the count is
// pinned.
static_assert(std::size(kPhysicsKeys) == 101);

// A number with a fraction that depends only on n.
std::string Number(unsigned n) {
    // For n = 132 this is "132.308", as 132 * 7919 = 1045308. The largest n used is 329 * 131 +
    // 100 = 43199, whose product still fits in 32 bits.
    return std::to_string(n % 997) + "." + std::to_string((n * 7919u) % 1000);
}

std::string Definitions() {
    std::string text;
    // 330 classes of 101 assignments give 33330 statements, each class behind a block comment of
    // two lines.
    for (unsigned set = 0; set < 330; ++set) {
        text += "/* Physics set " + std::to_string(set) + ": angles in degrees, times in seconds,\n"
                "   speeds in units per millisecond. */\n";
        text += "clase Fisica_" + std::to_string(set) + "{\n";
        for (unsigned key = 0; key < std::size(kPhysicsKeys); ++key) {
            // 131 is more than the number of keys, so no two sets share an n and no number comes
            // twice in this part.
            text += "\t" + std::string(kPhysicsKeys[key]) + "=" + Number(set * 131 + key) + ";\n";
        }
        text += "}\n";
    }
    for (unsigned system = 0; system < 300; ++system) {
        std::string n = std::to_string(system);
        text += "// Particle system " + n + "\n";
        text += "clase Humo_" + n + "{\n\tDensity=" + Number(system) + ";\n\tEnergy=2;\n\tLife_Initial=2500;\n";
        // These classes add what the physics sets lack: lists, text values, line comments and a
        // class inside a class.
        text += "\tinitial_size=[10," + Number(system + 1) + "];\n\tfinal_size=[40,60];\n";
        text += "\tcolor_inicial=[1,0.9,0.8];\n\tcolor_final=[0.5,0.5," + Number(system + 2) + "];\n";
        text += "\ttextura=humo" + n + ".tga;\n";
        text += "\tclase estela{\n\t\tDensity=5;\n\t\tEnergy=1;\n\t\ttextura=chispa.tga;\n\t}\n}\n";
    }
    for (unsigned object = 0; object < 300; ++object) {
        std::string n = std::to_string(object);
        text += "clase objeto_" + n + "{\n\tClone=base;\n\tVida=" + Number(object) + ";\n";
        text += "\tAfectaMetralleta=0.1;\n\tAfectaAP=1;\n\tPuntuacion=50;\n";
        text += "\tSistema_Explosion=Explosion;\n\tSistema_Impacto_Obus_AP=Impacto_AP;\n";
        text += "\tSistema_Impacto_Metralla=Impacto_Metralla;\n}\n";
    }
    return text;
}

std::string LongLists() {
    std::string text = "clase Listas{\n";
    // 400 lists of 500 items make 200000 values. A statement is about 1000 characters long, well
    // under the 3000 at which the parser gives up.
    for (unsigned statement = 0; statement < 400; ++statement) {
        text += "\tlista_" + std::to_string(statement) + "=[";
        for (unsigned item = 0; item < 500; ++item) {
            // No comma after the last item, because the parser would keep it as part of that
            // value.
            text += std::to_string((statement + item) % 10) + (item + 1 < 500 ? "," : "");
        }
        text += "];\n";
    }
    return text + "}\n";
}

// The temporary file lives for the whole run.
std::string WriteTemporary(const std::string& text) {
    // mkstemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/korvale-bench-XXXXXX";
    int descriptor = mkstemp(path);
    if (descriptor < 0) abort();
    // The stream takes over the descriptor, and fclose closes both.
    FILE* file = fdopen(descriptor, "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    return path;
}

void BM_ConfigParse(benchmark::State& state, std::string (*generate)()) {
    static std::string text;
    // The library may call this function several times with growing iteration counts; text and
    // file are made anew each time, outside the timed loop.
    text = generate();
    std::string path = WriteTemporary(text);
    for (auto _ : state) {
        ConfigClass root;
        int result = root.LoadFile(path.c_str(), 0);
        if (result != 0) {
            // SkipWithError does not leave the loop by itself, so the break is needed; the file is
            // still removed below.
            state.SkipWithError("the generated file does not parse");
            break;
        }
        benchmark::DoNotOptimize(root.GetSubClassCount());
        state.PauseTiming();  // freeing the tree is not parsing
        // Emptied while the clock is stopped, so the destructor at the end of the iteration, which
        // is timed, finds a cleared tree.
        root.Clear();
        state.ResumeTiming();
    }
    // Iterations times the size of the text lets the library report bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    unlink(path.c_str());
}

BENCHMARK_CAPTURE(BM_ConfigParse, definitions, Definitions)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConfigParse, long_lists, LongLists)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
