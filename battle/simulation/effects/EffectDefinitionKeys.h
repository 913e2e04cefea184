// The keys that the two effect definition files are read with (besides
// "Clone"), for the tools that check those files: any other key is silently
// ignored, so a misspelt one keeps its default.
#pragma once

// "miscelanea/gfx.kfg": a particle system and its secondary.
constexpr const char* kParticleSystemKeys[] = {
    "BillboardType", "Density", "Energy", "Energy_lost", "Expansive", "Gravity", "Life_Initial", "Life_variation",
    "loop", "Rotation_velocity", "Rotation_increm", "Radio", "initial_size", "final_size", "initial_alpha",
    "final_alpha", "Total_Time", "Max_particles", "color_final", "color_inicial", "textura", "texfps", "texloop",
};

// "miscelanea/gfx3d.kfg": the debris physics, then the damage block.
constexpr const char* kDestructionKeys[] = {
    "Gravetat", "Colisio_Objectes", "Colisio_Terra", "Coeficient_Restitucio", "Coeficient_Friccio", "Radi_Energia",
    "Masa_Total", "Expansiva", "Velocitat_RotacioX", "Velocitat_RotacioY", "Velocitat_RotacioZ",
    "Inicia_Desaparicio", "Alpha_Inicial", "Temps_Total",
    "Vida", "AfectaMetralleta", "AfectaAP", "AfectaHE", "AfectaPH", "AfectaExpansiva", "AfectaAvion",
    "Resistencia_Colision", "Danyo_Expansiva", "Radio_Expansiva", "Energia_Expansiva", "Explota_Con_Colision",
    "Puntuacion", "Sombra", "Sample_Impacto_Metralla", "Sample_Impacto_Obus", "Sample_Explosion", "Veo_Objeto",
    "Sistema_Impacto_Metralla", "Sistema_Impacto_Obus_AP", "Sistema_Impacto_Obus_HE", "Sistema_Impacto_Obus_PH",
    "Sistema_Explosion",
};

constexpr const char* kCloneKey = "Clone";
