import type { HandleClientError } from '@sveltejs/kit';

export const handleError: HandleClientError = ({ error, message }) => {
	console.error('Unhandled client error:', error);
	return { message: error instanceof Error ? error.message : message };
};
