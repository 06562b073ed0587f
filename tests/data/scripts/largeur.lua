-- Asks, offers a choice, shows a message, then sets the width of n.
local answer = ui.ask("Appliquer la nouvelle chasse ?", "Non")
local shape = ui.choose("Forme des coins", {"ronde", "carrée", "pointue"})
ui.message("Chasse de n : 777")
print("réponse", answer, "forme", shape)
set_width("n", current_master(), 777)
