// The states of a vehicle's AI, in the order of the state-name table.
#pragma once

#include <cstdint>

enum AIState : int32_t {
    AIStateParado = 0,
    AIStatePatrulla = 1,
    AIStateDestino = 2,
    AIStateDecide = 3,
    AIStateSeguimiento = 4,
    AIStateAtaque = 5,
    AIStateDeambula = 6,
    AIStateBuscaAtaque = 7,
    AIStateVistazo = 8,
    AIStateDefiendeZona = 9,
    AIStateVuelveAinicio = 10,
    AIStateEscapa = 11,
    AIStateEspera = 12,
    AIStateRecogeTropas = 13,
    AIStateDeployTropas = 14,
    AIStateGoto = 15,
    AIStateSoldtransport = 16,
    AIStateAmbulancia = 17,
    AIStateEsperaAmbulancia = 18,
    AIStateAmbulanciaGoto = 19,
    AIStateAmbulanciaRepara = 20,
    AIStateAtacaMetralleta = 21,
    AIStateArtilleria = 22,
    AIStateEscapaPatrulla = 23,
};

constexpr int32_t kAIStateCount = 24;

// True for the values of the table; every table indexed by a state needs it.
constexpr bool IsAIState(int32_t value) { return value >= 0 && value < kAIStateCount; }

// Message kinds, in the order of the message-name table. A message read from
// a file keeps whatever kind it had, so a kind must be checked before it
// indexes anything.
enum AIMessageKind : int32_t {
    AIMessageRestauraTorreta = 0,
    AIMessageDoyAyuda = 1,
    AIMessageTeVeo = 2,
    AIMessagePideAyuda = 3,
    AIMessageOigoDisparo = 4,
    AIMessageVoyATrigger = 5,
};

constexpr int32_t kAIMessageKindCount = 6;
