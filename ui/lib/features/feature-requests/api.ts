import { getSessionService } from '$lib/features/session';
import { getWebApi, WebApiError } from '$lib/platform/webapi';
import { MERGE_HOPS_MAX } from './board';
import type { FeatureComment, FeatureRequest, FeatureRequestAnswer } from './types';

/** The session's access token; without a session the call fails as the server would refuse it, sending nothing. */
async function token(): Promise<string> {
	const session = await getSessionService().currentSession();
	if (!session) throw new WebApiError(401, 'unauthorized', 'Not signed in.');
	return session.access_token;
}

/** The board's calls of the web API, each with the current session's token. */
export const boardApi = {
	async list(): Promise<FeatureRequest[]> {
		const answer = await getWebApi().featureRequests<{ requests?: FeatureRequest[] }>(await token(), 'top');
		return answer?.requests ?? [];
	},
	async one(id: string): Promise<FeatureRequestAnswer> {
		return (await getWebApi().featureRequest<FeatureRequestAnswer>(await token(), id)) ?? {};
	},
	async create(input: { title: string; body: string }): Promise<FeatureRequest> {
		const answer = await getWebApi().createFeatureRequest<{ request: FeatureRequest }>(await token(), input);
		return answer.request;
	},
	async vote(id: string, vote: boolean): Promise<{ votes: number; voted: boolean }> {
		return getWebApi().voteFeatureRequest(await token(), id, vote);
	},
	async comment(id: string, input: { body: string; parent_id: string | null }): Promise<FeatureComment> {
		const answer = await getWebApi().commentFeatureRequest<{ comment: FeatureComment }>(await token(), id, input);
		return answer.comment;
	},
	async deleteComment(id: string, commentId: string): Promise<void> {
		await getWebApi().deleteFeatureComment(await token(), id, commentId);
	},
	async uploadImage(image: Blob): Promise<string> {
		return (await getWebApi().uploadFeatureImage(await token(), image)).url;
	}
};

export class MergeLoopError extends Error {
	constructor() {
		super('The request was merged in a loop');
		this.name = 'MergeLoopError';
	}
}

/**
 * A request with its comments, following "merged into" to the request that took it over. The chain is followed a
 * few hops and never back to a request already seen: a loop would otherwise reload the drawer forever.
 */
export async function loadShownRequest(
	id: string,
	load: (id: string) => Promise<FeatureRequestAnswer> = boardApi.one
): Promise<{ request: FeatureRequest | null; comments: FeatureComment[] }> {
	const seen = new Set([id]);
	let answer = await load(id);
	while (answer.merged_into) {
		const next = answer.merged_into;
		if (seen.has(next) || seen.size > MERGE_HOPS_MAX) throw new MergeLoopError();
		seen.add(next);
		answer = await load(next);
	}
	return { request: answer.request ?? null, comments: answer.comments ?? [] };
}
