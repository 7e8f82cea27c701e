// The texts a fresh playground starts with.

export const DEFAULT_SYSTEM_MESSAGE =
	'You are a concise summarization assistant. Given a conversation between a user and an AI copilot, produce a brief summary capturing the key facts, decisions, and action items. Keep it under 150 words.';

export const DEFAULT_USER_MESSAGE = [
	'User: I just jumped into the Crusader system. Where can I land near the gas giant to repair and restock my ship?',
	'Assistant: Head for Seraphim Station in low orbit around Crusader. It has landing pads for every ship size, and you can repair, refuel and restock ammunition from the pad terminal.',
	"User: Wasn't there an older station there? A friend told me about Port Olisar.",
	'Assistant: Port Olisar was the old station above Crusader. It was taken out of the game and Seraphim Station replaced it, with more pads, more shops and proper hangars.',
	'User: Where do I buy weapons, armour and ship components around there?',
	'Assistant: Orison, the floating city on Crusader, sells personal weapons and armour at its shops, and ship components at its component store. Seraphim Station also has a small armour and weapon shop.',
	'User: My friend and I want to start at the same place next session. How do we spawn at the same station?',
	'Assistant: Both of you set Seraphim Station as your home location at a medical or habitation terminal, or pick it when you choose your starting location, and you will both wake up there.',
	'User: Great, can you sum up everything we discussed so I can share it with my friend?'
].join('\n');

export const DEFAULT_EMBED_TEXT = [
	'Port Olisar was a space station in orbit around the gas giant Crusader in the Stanton system.',
	'Port Olisar was owned by Crusader Industries and served pilots visiting the Crusader system.',
	'Visitors of Port Olisar were mostly independent pilots, traders and mercenaries on short stays.',
	'Port Olisar was built from four struts arranged around a central habitation ring.',
	'Each of the four struts of Port Olisar carried several landing pads for small and medium ships.',
	'Ships at Port Olisar were requested and stored at terminals, then delivered to an open landing pad.',
	'Port Olisar had a shop for armour and personal weapons and a small store for food and drinks.',
	'Port Olisar offered repair, refuelling and ammunition restock services directly at its landing pads.',
	'Port Olisar had habitation quarters where players could log out safely and set their spawn point.',
	'Port Olisar was replaced by Seraphim Station, which has larger hangars and more shops.',
	'Port Olisar was one of the first stations players could visit when the persistent universe opened.',
	'Port Olisar was removed from the game in a later release when Seraphim Station took its place.'
].join('\n');
