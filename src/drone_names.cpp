#include "drone_names.h"

// New drone classes are named after these, drawn at random (a name listed twice is twice as likely).
const std::array<std::string_view, 200> possible_drone_names = {
    "Alice",      "Amelia",   "Charlotte", "Emily",      "Grace",     "Lily",      "Sophie",   "Florence",  "Harriet",
    "Eleanor",    "Chloe",    "Camille",   "Juliette",   "Manon",     "Elodie",    "Amelie",   "Margot",    "Colette",
    "Celeste",    "Aurore",   "Sofia",     "Giulia",     "Chiara",    "Francesca", "Beatrice", "Alessia",   "Giorgia",
    "Bianca",     "Elisa",    "Valentina", "Lucia",      "Carmen",    "Alba",      "Ines",     "Pilar",     "Rocio",
    "Marta",      "Nuria",    "Paloma",    "Aitana",     "Mariana",   "Beatriz",   "Leonor",   "Ines",      "Catarina",
    "Mafalda",    "Joana",    "Matilde",   "Filipa",     "Margarida", "Freja",     "Astrid",   "Signe",     "Ida",
    "Maja",       "Alma",     "Karla",     "Liv",        "Tilde",     "Agnes",     "Ingrid",   "Solveig",   "Nora",
    "Thea",       "Embla",    "Silje",     "Tuva",       "Oda",       "Hedda",     "Linnea",   "Elsa",      "Ebba",
    "Elin",       "Lovisa",   "Moa",       "Saga",       "Alva",      "Tove",      "Malin",    "Stina",     "Femke",
    "Lotte",      "Anouk",    "Sanne",     "Marieke",    "Lieke",     "Eline",     "Floor",    "Maaike",    "Bente",
    "Heidi",      "Greta",    "Klara",     "Liesel",     "Anneliese", "Johanna",   "Frieda",   "Helene",    "Hannelore",
    "Marlene",    "Anna",     "Zofia",     "Julia",      "Weronika",  "Alicja",    "Wiktoria", "Natalia",   "Kinga",
    "Jagoda",     "Milena",   "Eszter",    "Zsofia",     "Virag",     "Eniko",     "Boglarka", "Katalin",   "Ildiko",
    "Timea",      "Emese",    "Hajnalka",  "Ana",        "Ioana",     "Elena",     "Oana",     "Alina",     "Roxana",
    "Andreea",    "Doina",    "Irina",     "Simona",     "Milica",    "Jovana",    "Danica",   "Teodora",   "Isidora",
    "Tamara",     "Bojana",   "Nevena",    "Anastasija", "Jelena",    "Ema",       "Petra",    "Lana",      "Lucija",
    "Dora",       "Nika",     "Ivana",     "Karla",      "Lorena",    "Sara",      "Elena",    "Desislava", "Radostina",
    "Tsvetelina", "Gergana",  "Yoana",     "Teodora",    "Kalina",    "Vanya",     "Rositsa",  "Anastasia", "Ekaterina",
    "Daria",      "Alena",    "Polina",    "Ksenia",     "Svetlana",  "Nadezhda",  "Galina",   "Larisa",    "Aiste",
    "Austeja",    "Gabija",   "Rugile",    "Ugne",       "Saule",     "Vaiva",     "Rasa",     "Egle",      "Gintare",
    "Kadri",      "Maarja",   "Liis",      "Kairi",      "Triin",     "Anu",       "Merili",   "Kristi",    "Piret",
    "Eleri",      "Niamh",    "Saoirse",   "Aoife",      "Siobhan",   "Orla",      "Eleni",    "Katerina",  "Despina",
    "Calliope",   "Theodora",
};
