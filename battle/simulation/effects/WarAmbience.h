// The distant sounds of battle that a level with "AmbienteGuerra" plays at
// random intervals.
//
// Stand-in until the shots and impacts land: silent.
#pragma once

// Will count its timer down by the frame time and, when it runs out, play
// one of the distant battle samples and start the timer again; once a frame.
void UpdateWarAmbience();
