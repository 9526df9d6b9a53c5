// Shared test support: the database fixture builder and the scripted prompter live here.
